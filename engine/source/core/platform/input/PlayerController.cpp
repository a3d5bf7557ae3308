/*
 * Numbers default-constructed players from one process-wide counter; a copy keeps its source's id.
 */
#include "core/platform/input/PlayerController.h"

namespace
{
int s_iNextPlayerId = 1;
} // namespace

PlayerController::PlayerController() : m_iPlayerId(s_iNextPlayerId++) {}
