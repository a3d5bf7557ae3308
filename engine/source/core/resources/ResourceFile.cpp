/*
 * Reads small optional files and cuts their bytes into trimmed tokens.
 */
#include "core/resources/ResourceFile.h"

#include "core/FileSystem.h"

namespace tes::resources
{
bool ReadSidecar(FileSystem* pFileSystem, const std::string& sPath, std::vector<uint8_t>& data)
{
	// Cleared first because a null file system skips the read, and data must still come back
	// empty.
	data.clear();
	return pFileSystem != nullptr &&
		   pFileSystem->ReadWholeFile(sPath, data, s_uiMaxSidecarBytes, FSO_OPTIONAL) == E_FileRead::FR_OK;
}

namespace
{
bool IsSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
} // namespace

std::vector<std::string> SplitTokens(const std::vector<uint8_t>& data, size_t uiMaxTokens)
{
	std::vector<std::string> tokens;
	std::string sToken;
	for (uint8_t uiByte : data)
	{
		if (tokens.size() >= uiMaxTokens)
			break;
		const char c = static_cast<char>(uiByte);
		if (c != ';')
		{
			sToken.push_back(c);
			continue;
		}
		// A blank token is kept as an empty string, so positions hold: "a; ;b;c" gives "a", "" and
		// "b", and the unterminated "c" is dropped.
		size_t uiBegin = 0;
		size_t uiEnd = sToken.size();
		while (uiBegin < uiEnd && IsSpace(sToken[uiBegin]))
			++uiBegin;
		while (uiEnd > uiBegin && IsSpace(sToken[uiEnd - 1]))
			--uiEnd;
		tokens.push_back(sToken.substr(uiBegin, uiEnd - uiBegin));
		sToken.clear();
	}
	return tokens;
}
} // namespace tes::resources
