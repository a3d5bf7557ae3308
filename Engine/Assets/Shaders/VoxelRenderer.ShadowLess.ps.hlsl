// Voxel pixel shader without shadows.
#define VOXEL_SHADOWS 0
#include "VoxelMarch.hlsli"
