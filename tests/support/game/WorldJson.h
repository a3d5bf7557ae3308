#pragma once
// Small builders for the JSON of fixture worlds, to pass to GameHarness::FlatWorld and GameHarness::OpenWorld.
//
//   namespace json = tes::test::json;
//   const std::string sCanvas = json::Entity("Canvas", 10, "Menu", {},
//       {json::Entity("Entity", 11, "Play", {json::Component("UIButton")})});
//   game.OpenWorld(GameHarness::FlatWorld(json::Join({sCanvas, ...})));
//
// Properties are written as JSON text ("\"Enabled\": false"); references are entity IDs (a component reference is
// its owner's ID). Each entity gets the properties given and its components and children; everything else keeps
// its default.
#include <initializer_list>
#include <string>
#include <vector>

namespace tes::test::json
{
// The texts separated by ", ".
inline std::string Join(const std::vector<std::string>& parts)
{
	std::string sText;
	for (const std::string& sPart : parts)
		sText += (sText.empty() ? "" : ", ") + sPart;
	return sText;
}

// "[a, b, c]" of the numbers.
inline std::string Ids(std::initializer_list<int> ids)
{
	std::vector<std::string> parts;
	for (const int iId : ids)
		parts.push_back(std::to_string(iId));
	return "[" + Join(parts) + "]";
}

// A quoted JSON string (no escaping: fixture texts are plain).
inline std::string Quote(const std::string& sText)
{
	return "\"" + sText + "\"";
}

inline std::string Component(const std::string& sType, const std::string& sProperties = "")
{
	return "{\"ComponentType\": " + Quote(sType) + (sProperties.empty() ? "" : ", " + sProperties) + "}";
}

inline std::string Entity(const std::string& sType, int iId, const std::string& sName,
	const std::vector<std::string>& components = {}, const std::vector<std::string>& children = {},
	const std::string& sProperties = "")
{
	return "{\"EntityType\": " + Quote(sType) + ", \"ID\": " + std::to_string(iId) + ", \"Name\": " + Quote(sName) +
		   (sProperties.empty() ? "" : ", " + sProperties) + ", \"Components\": [" + Join(components) +
		   "], \"Children\": [" + Join(children) + "]}";
}
} // namespace tes::test::json
