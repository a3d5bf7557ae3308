#pragma once
// VoxModel: a MagicaVoxel ".vox" model or ".anim.vox" animation, one VoxFrame per model in the file.
//
// Contract:
// - Load reads the file through the file system. A file that cannot be opened, read or parsed is a failed load:
//   the model stays unloaded with no frames, and the resource manager tries again on the next request.
// - Each frame holds the colour and the packed position (x | y << 8 | z << 16, Y up, inside the frame's visible
//   bounds) of every visible voxel. A voxel is visible when its palette colour has a non-zero alpha.
// - Voxel records outside the SIZE extent and repeated records of a cell (the first one counts) are dropped.
// - An optional path + ".cfg" file ("a.ogg;;b.ogg;") names one sound per frame; each frame holds one reference.
// - Outside input: every size and count is checked against its chunk and the file before it is used.
#include "core/resources/ReferenceObject.h"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class RenderContext;
class ResourceManager;
class SoundReference;
class VoxModel;
namespace tes::resources
{
class VoxSource;
}

// One XYZI record as stored in the file: file coordinates (Z up) and a palette index.
struct VoxRecord
{
	uint8_t x;
	uint8_t y;
	uint8_t z;
	uint8_t i;
};
static_assert(sizeof(VoxRecord) == 4);

struct VoxFrame
{
	glm::vec3 m_Size = glm::vec3(0.0f);      // extent in voxels, Y up; shrunk to the visible bounds when built
	glm::vec3 m_MinCorner = glm::vec3(0.0f); // minimum visible corner (file x, file z, file y)
	uint32_t m_uiVoxelCount = 0;             // records in the XYZI chunk
	uint32_t m_uiVisibleCount = 0;           // entries of m_pColors and m_pPositions
	VoxModel* m_pModel = nullptr;
	std::unique_ptr<VoxRecord[]> m_pVoxels;
	SoundReference* m_pSound = nullptr;
	std::unique_ptr<uint32_t[]> m_pColors;
	std::unique_ptr<uint32_t[]> m_pPositions;
	int32_t m_iModelSlot = -1;
};

class VoxModel final : public ReferenceObject
{
public:
	explicit VoxModel(std::string sPath);
	~VoxModel() override;

	bool Load(const std::string& sPath) override;
	void Unload() override;

	// Parses a whole .vox file held in memory and builds its frames. On failure the error is printed, the
	// frames are cleared and false is returned. Frame sounds are not read here.
	bool Parse(const uint8_t* pData, size_t uiSize);
	bool Parse(tes::resources::VoxSource& source);

	// The palette in use: the file's when it had one, else the default palette.
	const uint32_t* GetPalette() const { return m_bHasPalette ? m_FilePalette.data() : m_DefaultPalette.data(); }

	RenderContext* m_pRenderContext = nullptr;
	std::vector<VoxFrame> m_Frames;
	int m_iVersion = 0;
	bool m_bHasFrameSounds = false;
	bool m_bHasPalette = false;
	std::array<uint32_t, 256> m_FilePalette{};
	std::array<uint32_t, 256> m_DefaultPalette{};
	// Frame sounds are taken from this manager's sound cache; set with the file system before Load.
	ResourceManager* m_pResourceManager = nullptr;

private:
	bool ParseChunks(tes::resources::VoxSource& source);
	void BuildFrames();
	void ReleaseFrame(VoxFrame& frame);
	void LoadFrameSounds(const std::string& sPath);
	void ClearFrames();
};
