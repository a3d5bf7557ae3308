#pragma once
// Helpers the resources share for their files: whole-file reads and ';'-separated token lists.
#include <cstdint>
#include <string>
#include <vector>

class FileSystem;

namespace tes::resources
{
enum class E_ReadResult
{
	RR_OK,
	RR_NOT_OPENED,
	RR_UNREADABLE,
};

// Reads the whole file at sPath (binary); data is empty unless the result is RR_OK.
E_ReadResult ReadWholeFile(FileSystem* pFileSystem, const std::string& sPath, std::vector<uint8_t>& data);

// Splits data at each ';' into tokens trimmed of white space; a final token without ';' is dropped.
// Stops after uiMaxTokens tokens.
std::vector<std::string> SplitTokens(const std::vector<uint8_t>& data, size_t uiMaxTokens);
} // namespace tes::resources
