#pragma once
// Helpers the resources share for their files: optional sidecar files and ';'-separated token lists.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FileSystem;

namespace tes::resources
{
// Sidecar files (".cfg") are small; a larger one is refused.
constexpr size_t s_uiMaxSidecarBytes = size_t(1) << 20;

// Reads the optional sidecar sPath whole through the file system; false (data empty) when there is no file
// system or no readable file. An absent sidecar is not reported.
bool ReadSidecar(FileSystem* pFileSystem, const std::string& sPath, std::vector<uint8_t>& data);

// Splits data at each ';' into tokens trimmed of white space; a final token without ';' is dropped.
// Stops after uiMaxTokens tokens.
std::vector<std::string> SplitTokens(const std::vector<uint8_t>& data, size_t uiMaxTokens);
} // namespace tes::resources
