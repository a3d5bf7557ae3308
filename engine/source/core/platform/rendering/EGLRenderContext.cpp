#include "core/platform/rendering/EGLRenderContext.h"
