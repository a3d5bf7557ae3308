// The chunked world layout: entities stored per chunk, loaded as their chunks come into range.
#include "core/serialization/JsonSerializer.h"

#include "core/Logger.h"

bool JsonSerializer::ParseChunkedWorld(World* pWorld, const rapidjson::Value& root)
{
	if (m_pLogger)
		m_pLogger->Log(LL_ERROR, "JsonSerializer", "Chunked world files are not supported yet");
	return false;
}

void JsonSerializer::CreateFlatChunkSystem(World* pWorld, const glm::uvec2& worldSize)
{
}
