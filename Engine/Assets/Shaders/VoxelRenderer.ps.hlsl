// Voxel pixel shader with a shadow ray towards the light.
#define VOXEL_SHADOWS 1
#include "VoxelMarch.hlsli"
