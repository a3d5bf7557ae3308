// The grid's debug drawing: nodes, their links and the drawn group's field velocities, projected with the main
// camera onto the overlay's background draw list.
#include "core/ecs/Camera.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunkGrid.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

namespace pathfinding
{
namespace
{
constexpr ImU32 s_uiNodeColor = IM_COL32(80, 220, 80, 255);
constexpr ImU32 s_uiLinkColor = IM_COL32(80, 160, 255, 160);
constexpr ImU32 s_uiVelocityColor = IM_COL32(255, 200, 40, 255);
// Field velocities are unit-ish; scale them to half a cell so arrows stay inside their own cell.
constexpr float s_fVelocityScale = 8.0f;

bool ProjectPoint(const Camera& camera, const glm::vec3& point, const glm::vec2& display, ImVec2& out)
{
	const glm::vec2 p = camera.WorldToScreen(point, display);
	if (p.x == FLT_MIN && p.y == FLT_MIN)
		return false;
	out = ImVec2(p.x, p.y);
	return true;
}
} // namespace

bool ChunkGrid::DebugOverlayOpen()
{
	const ImGuiContext* pContext = ImGui::GetCurrentContext();
	return pContext && pContext->WithinFrameScope;
}

void ChunkGrid::DrawDebug()
{
	if (m_eDebugDrawMode == RM_NONE || !DebugOverlayOpen())
		return;
	const World* pWorld = GetWorld();
	const Camera* pCamera = pWorld ? pWorld->m_pMainCamera : nullptr;
	if (!pCamera)
		return;

	// Only a group still registered with the grid is drawn, so a stale pointer is never followed.
	const PathfinderGroup* pGroup = nullptr;
	if (m_pGroupToDraw)
	{
		const PathfinderGroup* pWanted = m_pGroupToDraw;
		if (std::find(m_Groups.begin(), m_Groups.end(), pWanted) != m_Groups.end())
			pGroup = pWanted;
	}

	ImDrawList* pDrawList = ImGui::GetBackgroundDrawList();
	const ImVec2 size = ImGui::GetIO().DisplaySize;
	const glm::vec2 display(size.x, size.y);
	const int iFirst = m_eDebugDrawMode == RM_ONLY_CENTER_CHUNK ? 4 : 0;
	const int iLast = m_eDebugDrawMode == RM_ONLY_CENTER_CHUNK ? 4 : s_iChunkCount - 1;
	for (int i = iFirst; i <= iLast; ++i)
	{
		const PathfindingChunk& chunk = m_Chunks[i];
		if (!chunk.m_pGrid)
			continue;
		for (const PathfindingNode& node : chunk.m_Nodes)
		{
			const glm::vec3 position(node.m_vPosition);
			ImVec2 a;
			if (!ProjectPoint(*pCamera, position, display, a))
				continue;
			pDrawList->AddCircleFilled(a, 2.0f, s_uiNodeColor);
			// Each link is drawn from both ends; the half towards the neighbour is enough to show it.
			for (const NodeLink& link : node.m_Links)
			{
				if (!link.IsLinked())
					continue;
				const glm::vec3 target(link.GetPosition());
				ImVec2 b;
				if (ProjectPoint(*pCamera, (position + target) * 0.5f, display, b))
					pDrawList->AddLine(a, b, s_uiLinkColor);
			}
			if (!pGroup)
				continue;
			const auto it = node.m_GroupData.find(pGroup->m_iGroupId);
			if (it == node.m_GroupData.end())
				continue;
			const glm::vec2 v = it->second.m_vVelocity.Load();
			if (!(v.x == v.x && v.y == v.y) || (v.x == 0.0f && v.y == 0.0f))
				continue;
			ImVec2 b;
			if (ProjectPoint(*pCamera, position + glm::vec3(v.x, 0.0f, v.y) * s_fVelocityScale, display, b))
				pDrawList->AddLine(a, b, s_uiVelocityColor, 2.0f);
		}
	}
}
} // namespace pathfinding
