#pragma once
// The records that reach the GPU each frame, byte for byte as the shaders read them. Shaders declare them
// with scalar members only, so these offsets hold on the GPU too.
#include <cstdint>

#include <glm/glm.hpp>

// One box to ray-march: centre and half size in render-grid cells (the half size grown by one cell).
struct AABBData {
	glm::vec3 m_vCenter{ 0.0f };
	glm::vec3 m_vHalfSize{ 0.0f };
	uint32_t m_uiModelSlot = 0xFFFFFFFFu; // 0 for the ground box
	float m_fDistance = 0.0f;             // from the camera, in the same space as the camera position
};
static_assert( sizeof( AABBData ) == 32 );

// One sprite: a quad sized by its texture and the model matrix's scale.
struct SpriteData {
	glm::mat4 m_Model{ 1.0f };
	uint32_t m_uiTextureSlot = 0;
	glm::vec4 m_Colour{ 1.0f };
	uint32_t m_Zero0[2] = { 0, 0 };
	glm::vec2 m_TextureSize{ 0.0f };
	uint32_t m_uiAlignment = 0;
	uint32_t m_uiScreenAlignment = 0;
	uint32_t m_uiScreenSpace = 0;
	int32_t m_iRenderLayer = 0;
	glm::vec2 m_Tiling{ 1.0f };
	glm::vec2 m_CullingStart{ 0.0f };
	glm::vec2 m_CullingEnd{ 1.0f };
	uint32_t m_Zero1 = 0;
};
static_assert( sizeof( SpriteData ) == 144 );
static_assert( offsetof( SpriteData, m_Colour ) == 68 && offsetof( SpriteData, m_TextureSize ) == 92 );
static_assert( offsetof( SpriteData, m_Tiling ) == 116 && offsetof( SpriteData, m_CullingEnd ) == 132 );

// One GPU particle: world position and colour (red in the lowest byte).
struct GPUParticle {
	glm::vec3 m_vPosition{ 0.0f };
	uint32_t m_uiColour = 0;
};
static_assert( sizeof( GPUParticle ) == 16 );

// The main camera's values, written once per frame by the frame loop.
struct CameraData {
	glm::mat4 m_ViewProjection{ 1.0f };
	glm::mat4 m_Orientation{ 1.0f };
	glm::mat4 m_View{ 1.0f };
	glm::mat4 m_Projection{ 1.0f };
	float m_fInvTanHalfFov = 1.0f;
	float m_fAspectRatio = 1.0f;
	bool m_bOrthographic = false;
	bool m_bChanged = false;
	glm::vec4 m_vPosition{ 0.0f, 0.0f, 0.0f, 1.0f };
	glm::vec4 m_vGridOrigin{ 0.0f, 0.0f, 0.0f, 1.0f };
};

// Light direction of the Camera Data record: (-0.4, -0.8, 0.6) normalised.
inline glm::vec4 LightDirection() { return glm::vec4( glm::normalize( glm::vec3( -0.4f, -0.8f, 0.6f ) ), 0.0f ); }
