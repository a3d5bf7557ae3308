#pragma once
// RenderAlignment: an anchor point of a rectangle, shared by sprites and texts.
#include <glm/glm.hpp>

#include <cstdint>

enum RenderAlignment : uint32_t
{
	Centered = 0,
	TopLeft = 1,
	TopCenter = 2,
	TopRight = 3,
	RightCenter = 4,
	LeftCenter = 5,
	BottomLeft = 6,
	BottomCenter = 7,
	BottomRight = 8,
};

// The anchor as fractions of the width (from the left) and the height (from the top); any other value is the centre.
inline glm::vec2 GetAlignmentAnchor(RenderAlignment eAlignment)
{
	switch (eAlignment)
	{
	case TopLeft: return {0.0f, 0.0f};
	case TopCenter: return {0.5f, 0.0f};
	case TopRight: return {1.0f, 0.0f};
	case RightCenter: return {1.0f, 0.5f};
	case LeftCenter: return {0.0f, 0.5f};
	case BottomLeft: return {0.0f, 1.0f};
	case BottomCenter: return {0.5f, 1.0f};
	case BottomRight: return {1.0f, 1.0f};
	default: return {0.5f, 0.5f};
	}
}
