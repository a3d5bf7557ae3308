#include "core/Platform.h"

void Platform::Initialize() {}
void Platform::Shutdown() {}
