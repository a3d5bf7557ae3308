#include "core/resources/ResourceFile.h"

#include "core/FileSystem.h"

#include <cstdio>

namespace tes::resources
{
E_ReadResult ReadWholeFile(FileSystem* pFileSystem, const std::string& sPath, std::vector<uint8_t>& data)
{
	data.clear();
	if (!pFileSystem)
		return E_ReadResult::RR_NOT_OPENED;
	const int iHandle = pFileSystem->Open(sPath.c_str(), FSO_READ | FSO_BINARY);
	if (iHandle == 0)
		return E_ReadResult::RR_NOT_OPENED;

	// GetSize also rewinds to the start.
	const int64_t iSize = pFileSystem->GetSize(iHandle);
	bool bOk = iSize >= 0 && static_cast<uint64_t>(iSize) <= SIZE_MAX;
	if (bOk && iSize > 0)
	{
		data.resize(static_cast<size_t>(iSize));
		size_t uiRead = 0;
		bOk = pFileSystem->Read(iHandle, data.data(), 1, data.size(), &uiRead) == FSR_OK && uiRead == data.size();
	}
	pFileSystem->Close(iHandle);
	if (!bOk)
		data.clear();
	return bOk ? E_ReadResult::RR_OK : E_ReadResult::RR_UNREADABLE;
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
