#include "engine/standins/d3d12/LeakSuppressions.h"
