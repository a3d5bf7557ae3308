#pragma once
// Finds content files: every file under Content/ with a given extension, and every .vox, .png and .ogg path
// that a shipped world file names. Paths are relative to the source folder, with forward slashes, as the game
// opens them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace content
{
inline bool EndsWith(const std::string& s, const std::string& sEnd)
{
	return s.size() >= sEnd.size() && s.compare(s.size() - sEnd.size(), sEnd.size(), sEnd) == 0;
}

// Every file under sRoot/Content ending in sExtension, sorted.
inline std::vector<std::string> FilesUnderContent(const std::filesystem::path& root, const std::string& sExtension)
{
	std::vector<std::string> files;
	for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "Content"))
	{
		const std::string sPath = std::filesystem::relative(entry.path(), root).generic_string();
		if (entry.is_regular_file() && EndsWith(sPath, sExtension))
			files.push_back(sPath);
	}
	std::sort(files.begin(), files.end());
	return files;
}

// Strings in Content/Worlds/**/*.wld that end in .vox, .png or .ogg.
inline std::set<std::string> PathsNamedByWorlds(const std::filesystem::path& root)
{
	std::set<std::string> paths;
	const std::regex quoted("\"([^\"]+\\.(vox|png|ogg))\"");
	for (const std::string& sWorld : FilesUnderContent(root, ".wld"))
	{
		std::ifstream file(root / sWorld);
		std::stringstream text;
		text << file.rdbuf();
		const std::string s = text.str();
		for (auto it = std::sregex_iterator(s.begin(), s.end(), quoted); it != std::sregex_iterator(); ++it)
			paths.insert((*it)[1].str());
	}
	return paths;
}

// Width and height from a PNG's header, or (0, 0) when the file is no PNG.
inline std::pair<uint32_t, uint32_t> PngSize(const std::filesystem::path& file)
{
	std::ifstream in(file, std::ios::binary);
	unsigned char header[24] = {};
	if (!in.read(reinterpret_cast<char*>(header), sizeof(header)) || header[1] != 'P' || header[2] != 'N')
		return {0, 0};
	auto be = [&](int i) {
		return uint32_t(header[i]) << 24 | uint32_t(header[i + 1]) << 16 | uint32_t(header[i + 2]) << 8 | header[i + 3];
	};
	return {be(16), be(20)};
}
} // namespace content
