#pragma once
// Navigation node records: links between nodes, per-group field values, the node itself, cell entries and
// link requests.
//
// Contract:
// - Directions: 0 = +z, 1 = +x, 2 = -z, 3 = -x; the opposite of d is (d + 2) % 4 (OppositeDirection).
// - Every field of a NodeLink is its own atomic: agents read links on the main thread while link jobs change
//   them. Set stores position and delta before the linked flag (release); IsLinked loads it with acquire, so a
//   reader that sees a link also sees where it leads. A cleared link keeps its position and delta.
// - NodeGroupData's velocity components are atomics: field jobs store them while agents sample them.
// - Nodes live by value in their chunk's vector; copying or moving a node copies its links field by field and
//   hands its group map over.
// - NodeGroupMap keeps a node's few group entries in one array sorted by group id: a lookup is a short scan of
//   adjacent memory (agents sample it for every agent at every step). Entries move when one is added or erased,
//   which happens only on the main thread while no field job runs (ChunkGrid::UpdateGroups).
#include <glm/glm.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace pathfinding
{
constexpr int g_iDirectionCount = 4;

inline int OppositeDirection(int iDirection) { return (iDirection + 2) % 4; }

// Offset of one cell step (16 units) in direction d, in x and z.
inline glm::ivec3 DirectionOffset(int iDirection)
{
	static constexpr int s_Offsets[4][2] = {{0, 16}, {16, 0}, {0, -16}, {-16, 0}};
	return glm::ivec3(s_Offsets[iDirection][0], 0, s_Offsets[iDirection][1]);
}

// Three integers, each read and written with one relaxed atomic operation.
struct AtomicIVec3
{
	AtomicIVec3() = default;
	explicit AtomicIVec3(const glm::ivec3& v) { Store(v); }
	AtomicIVec3(const AtomicIVec3& other) { Store(other.Load()); }
	AtomicIVec3& operator=(const AtomicIVec3& other)
	{
		Store(other.Load());
		return *this;
	}

	glm::ivec3 Load() const
	{
		return glm::ivec3(x.load(std::memory_order_relaxed), y.load(std::memory_order_relaxed), z.load(std::memory_order_relaxed));
	}
	void Store(const glm::ivec3& v)
	{
		x.store(v.x, std::memory_order_relaxed);
		y.store(v.y, std::memory_order_relaxed);
		z.store(v.z, std::memory_order_relaxed);
	}

	std::atomic<int> x{-1};
	std::atomic<int> y{-1};
	std::atomic<int> z{-1};
};

// Two floats (x, z), each read and written with one relaxed atomic operation.
struct AtomicVec2
{
	AtomicVec2() = default;
	explicit AtomicVec2(const glm::vec2& v) { Store(v); }
	AtomicVec2(const AtomicVec2& other) { Store(other.Load()); }
	AtomicVec2& operator=(const AtomicVec2& other)
	{
		Store(other.Load());
		return *this;
	}

	glm::vec2 Load() const { return glm::vec2(x.load(std::memory_order_relaxed), y.load(std::memory_order_relaxed)); }
	void Store(const glm::vec2& v)
	{
		x.store(v.x, std::memory_order_relaxed);
		y.store(v.y, std::memory_order_relaxed);
	}

	std::atomic<float> x{0.0f};
	std::atomic<float> y{0.0f};
};

// One direction of a node: where it leads, whether it holds, and the height step to the linked node.
struct NodeLink
{
	NodeLink() = default;
	NodeLink(const NodeLink& other) { CopyFrom(other); }
	NodeLink& operator=(const NodeLink& other)
	{
		CopyFrom(other);
		return *this;
	}

	bool IsLinked() const { return m_iLinked.load(std::memory_order_acquire) != 0; }
	glm::ivec3 GetPosition() const { return m_vPosition.Load(); }
	float GetHeightDelta() const { return m_fHeightDelta.load(std::memory_order_relaxed); }

	void Set(const glm::ivec3& position, float fHeightDelta)
	{
		m_vPosition.Store(position);
		m_fHeightDelta.store(fHeightDelta, std::memory_order_relaxed);
		m_iLinked.store(1, std::memory_order_release);
	}
	void Clear() { m_iLinked.store(0, std::memory_order_release); }

	void CopyFrom(const NodeLink& other)
	{
		m_vPosition.Store(other.m_vPosition.Load());
		m_fHeightDelta.store(other.m_fHeightDelta.load(std::memory_order_relaxed), std::memory_order_relaxed);
		m_iLinked.store(other.m_iLinked.load(std::memory_order_acquire), std::memory_order_release);
	}

	AtomicIVec3 m_vPosition;
	std::atomic<int> m_iLinked{0};
	std::atomic<float> m_fHeightDelta{0.0f};
};

// A node's field values for one crowd group.
struct NodeGroupData
{
	static constexpr float s_fUnreached = 10000.0f;

	int m_iState = 0; // 0 unvisited, 1 candidate, 2 known
	float m_fSpeed[4] = {0.0f, 0.0f, 0.0f, 0.0f};
	float m_fCost[4] = {0.0f, 0.0f, 0.0f, 0.0f};
	float m_fPotential = s_fUnreached;
	AtomicVec2 m_vVelocity;
};

// A small map from group id to the node's field values for that group, with the map operations the grid uses.
class NodeGroupMap
{
public:
	using value_type = std::pair<int, NodeGroupData>;
	using iterator = std::vector<value_type>::iterator;
	using const_iterator = std::vector<value_type>::const_iterator;

	iterator begin() { return m_Entries.begin(); }
	iterator end() { return m_Entries.end(); }
	const_iterator begin() const { return m_Entries.begin(); }
	const_iterator end() const { return m_Entries.end(); }
	size_t size() const { return m_Entries.size(); }
	bool empty() const { return m_Entries.empty(); }

	iterator find(int iKey)
	{
		for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
			if (it->first == iKey)
				return it;
		return m_Entries.end();
	}
	const_iterator find(int iKey) const { return const_cast<NodeGroupMap*>(this)->find(iKey); }
	// The entry of a group, or null: the lookup of the field's hot loops.
	NodeGroupData* Find(int iKey)
	{
		for (value_type& entry : m_Entries)
			if (entry.first == iKey)
				return &entry.second;
		return nullptr;
	}
	size_t count(int iKey) const { return find(iKey) != end() ? 1u : 0u; }
	NodeGroupData& at(int iKey)
	{
		NodeGroupData* pData = Find(iKey);
		if (!pData)
			throw std::out_of_range("NodeGroupMap::at");
		return *pData;
	}
	const NodeGroupData& at(int iKey) const { return const_cast<NodeGroupMap*>(this)->at(iKey); }
	NodeGroupData& operator[](int iKey) { return try_emplace(iKey, NodeGroupData()).first->second; }

	std::pair<iterator, bool> try_emplace(int iKey, const NodeGroupData& data)
	{
		auto it = LowerBound(iKey);
		if (it != m_Entries.end() && it->first == iKey)
			return {it, false};
		return {m_Entries.insert(it, value_type(iKey, data)), true};
	}
	std::pair<iterator, bool> insert_or_assign(int iKey, const NodeGroupData& data)
	{
		auto [it, bInserted] = try_emplace(iKey, data);
		if (!bInserted)
			it->second = data;
		return {it, bInserted};
	}
	size_t erase(int iKey)
	{
		auto it = find(iKey);
		if (it == m_Entries.end())
			return 0;
		m_Entries.erase(it);
		return 1;
	}
	void clear() { m_Entries.clear(); }

private:
	iterator LowerBound(int iKey)
	{
		return std::lower_bound(m_Entries.begin(), m_Entries.end(), iKey,
			[](const value_type& entry, int iValue) { return entry.first < iValue; });
	}

	std::vector<value_type> m_Entries;
};

class PathfindingNode
{
public:
	PathfindingNode() = default;
	explicit PathfindingNode(const glm::ivec3& position) : m_vPosition(position) {}
	PathfindingNode(const PathfindingNode& other) = default;
	PathfindingNode(PathfindingNode&& other) noexcept
		: m_Links(other.m_Links), m_GroupData(std::move(other.m_GroupData)), m_vPosition(other.m_vPosition),
		  m_fDensity(other.m_fDensity), m_fDiscomfort(other.m_fDiscomfort), m_vAverageVelocity(other.m_vAverageVelocity)
	{
	}
	PathfindingNode& operator=(const PathfindingNode& other) = default;
	PathfindingNode& operator=(PathfindingNode&& other) noexcept
	{
		m_Links = other.m_Links;
		m_GroupData = std::move(other.m_GroupData);
		m_vPosition = other.m_vPosition;
		m_fDensity = other.m_fDensity;
		m_fDiscomfort = other.m_fDiscomfort;
		m_vAverageVelocity = other.m_vAverageVelocity;
		return *this;
	}

	std::array<NodeLink, 4> m_Links;
	NodeGroupMap m_GroupData;
	glm::ivec3 m_vPosition{0};
	float m_fDensity = 0.0f;
	float m_fDiscomfort = 0.0f;
	glm::vec2 m_vAverageVelocity{0.0f};
};

// A node of a cell: its height and its index into the chunk's node vector. A cell keeps them by ascending height.
struct CellEntry
{
	int m_iHeight = 0;
	int m_iNodeIndex = -1;
};

// A link into another chunk, made later by the grid's link phase.
struct LinkRequest
{
	glm::ivec3 m_vPosition{0};
	int m_iDirection = 0;
};
static_assert(sizeof(LinkRequest) == 16, "a link request is 16 bytes");
} // namespace pathfinding
