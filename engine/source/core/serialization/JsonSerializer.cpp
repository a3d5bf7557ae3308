/*
 * Turns reflected objects into JSON text and back. Loading reads the whole file, parses it, checks
 * the document against the object and then hands the properties it finds to ReadProperty; writing
 * builds a document, prints it to a string and saves that string in one call. Text that was read
 * but cannot be applied is saved under a numbered ".bad" name, a file that is too large is renamed
 * to one, and a file that cannot be read stays where it is. File access goes through GetFiles, and
 * the bad-copy search depends on the errno left by the placing call.
 */
#include "core/serialization/JsonSerializer.h"

#include "core/Logger.h"
#include "core/reflection/VClass.h"
#include "core/FileSystem.h"

#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tes::serialization
{
ReferenceHooks& GetReferenceHooks()
{
	// Built on the first call and shared by every caller after that, so a hook set through the
	// returned reference is seen everywhere.
	static ReferenceHooks s_Hooks;
	return s_Hooks;
}
} // namespace tes::serialization

void JsonSerializer::LogError(const std::string& sMessage)
{
	// Without a logger the message is dropped; callers still report the failure through their
	// return value.
	if (m_pLogger)
		m_pLogger->Log(LL_ERROR, "JsonSerializer", sMessage);
}

FileSystem& JsonSerializer::GetFiles() const
{
	return m_pFileSystem ? *m_pFileSystem : FileSystem::GetLocal();
}

E_ClassFileRead JsonSerializer::LoadClassFileInstance(rttr::instance object, const std::string& sPath)
{
	std::string sText;
	int iError = 0;
	switch (GetFiles().ReadWholeFile(sPath, sText, s_uiMaxClassFileBytes, FSO_OPTIONAL, &iError))
	{
	case E_FileRead::FR_MISSING:
		return E_ClassFileRead::CFR_MISSING;
	case E_FileRead::FR_UNREADABLE:
		// It exists: it may hold what the player chose, so it is never written over.
		LogError("Failed to read class file: " + sPath + " (" + FileSystem::DescribeOpenError(iError) + ")");
		return E_ClassFileRead::CFR_INVALID_UNSAVED;
	case E_FileRead::FR_TOO_LARGE:
		LogError("Class file is too large: " + sPath);
		// Too large to copy in memory: move it aside whole instead.
		return MoveBadFileAside(sPath);
	case E_FileRead::FR_OK:
		break;
	}

	if (!ApplyClassTextInstance(object, sText, sPath))
		return KeepBadFile(sPath, sText);
	return E_ClassFileRead::CFR_OK;
}

bool JsonSerializer::ApplyClassTextInstance(rttr::instance object, const std::string& sText, const std::string& sSource)
{
	// The iterative parser keeps deeply nested input off the call stack.
	rapidjson::Document document;
	document.Parse<rapidjson::kParseIterativeFlag>(sText.data(), sText.size());
	if (document.HasParseError())
	{
		char szOffset[32];
		std::snprintf(szOffset, sizeof(szOffset), "%zu", document.GetErrorOffset());
		LogError("Failed to parse class file: " + sSource + " (" + rapidjson::GetParseError_En(document.GetParseError()) +
			" at offset " + szOffset + ")");
		return false;
	}
	// ApplyClassDocumentInstance would refuse this too, but without a log line, so the check here
	// is what names the source.
	if (!document.IsObject())
	{
		LogError("Failed to parse class file: " + sSource + " (the root is not an object)");
		return false;
	}
	return ApplyClassDocumentInstance(object, document);
}

std::string JsonSerializer::BadCopyPath(const std::string& sPath, unsigned uiNumber)
{
	// For "a.json", number 1 gives "a.json.bad" and number 2 gives "a.json.2.bad"; 0 is treated as
	// 1.
	return uiNumber <= 1 ? sPath + ".bad" : sPath + "." + std::to_string(uiNumber) + ".bad";
}

E_ClassFileRead JsonSerializer::KeepBadFile(const std::string& sPath, const std::string& sText)
{
	// Saves the text already in memory and leaves the original in place, ready to be replaced by
	// the caller's defaults.
	return PlaceBadCopy(sPath, [&](const std::string& sBadPath) {
		return GetFiles().SaveWholeFile(sBadPath, sText.data(), sText.size(), FSO_NO_REPLACE);
	});
}

E_ClassFileRead JsonSerializer::MoveBadFileAside(const std::string& sPath)
{
	return PlaceBadCopy(sPath,
		[&](const std::string& sBadPath) { return FileSystem::RenameNoReplace(sPath, sBadPath) == 0; });
}

E_ClassFileRead JsonSerializer::PlaceBadCopy(const std::string& sPath,
	const std::function<bool(const std::string&)>& place)
{
	// Every copy is kept: the first free number is taken, an earlier copy is never replaced.
	for (unsigned uiNumber = 1; uiNumber <= s_uiMaxBadCopies; ++uiNumber)
	{
		const std::string sBadPath = BadCopyPath(sPath, uiNumber);
		if (place(sBadPath))
		{
			LogError("Kept the unreadable class file as: " + sBadPath);
			return E_ClassFileRead::CFR_INVALID_KEPT;
		}
		// Only a taken name is worth trying the next number. errno must still be the one place()
		// left, so nothing that could change it may run between that call and this test.
		if (errno != EEXIST)
			break;
	}
	LogError("Failed to keep a copy of the unreadable class file: " + sPath);
	return E_ClassFileRead::CFR_INVALID_UNSAVED;
}

bool JsonSerializer::ApplyClassDocumentInstance(rttr::instance object, const rapidjson::Value& root)
{
	// FindMember needs an object, and ApplyClassDocument can pass in a document of any kind.
	if (!root.IsObject())
		return false;
	const auto itData = root.FindMember("Data");
	const auto itType = root.FindMember("Type");
	if (itData == root.MemberEnd() || itType == root.MemberEnd() || !itType->value.IsString() ||
		!itData->value.IsObject())
	{
		LogError("Failed parse document to class");
		return false;
	}
	const std::string sTypeName(itType->value.GetString(), itType->value.GetStringLength());
	const rttr::type type = rttr::type::get_by_name(sTypeName);
	if (!object.is_valid() || !type.is_valid())
	{
		LogError("Failed to parse class with name: " + sTypeName);
		return false;
	}
	// The file may name a base of the object's class; then only the properties of that base are
	// read below.
	if (!tes::reflection::IsSameOrDerived(object.get_derived_type(), type))
	{
		LogError("Class file type " + sTypeName + " does not match the object's type " +
			object.get_derived_type().get_name().to_string());
		return false;
	}
	const rapidjson::Value& data = itData->value;
	// Walks the class's properties, not the file's members: unknown keys are ignored, and a
	// property with no key keeps its current value.
	for (const rttr::property& property : type.get_properties())
	{
		const rttr::string_view name = property.get_name();
		const auto itMember = data.FindMember(rapidjson::StringRef(name.data(), name.size()));
		if (itMember != data.MemberEnd())
			ReadProperty(nullptr, itMember->value, property, object);
	}
	// Also true when "Data" is empty or single values were refused, so such a file is not treated
	// as bad.
	return true;
}

void JsonSerializer::WriteClassDocument(rttr::instance object, rapidjson::Document& document)
{
	document.SetObject();
	Allocator& allocator = document.GetAllocator();
	const rttr::type type = object.get_derived_type();
	const rttr::string_view name = type.get_name();
	document.AddMember("Type", rapidjson::Value(name.data(), rapidjson::SizeType(name.size()), allocator), allocator);
	rapidjson::Value data(rapidjson::kObjectType);
	for (const rttr::property& property : type.get_properties())
		WriteProperty(data, property, object, allocator);
	document.AddMember("Data", data, allocator);
}

std::string JsonSerializer::WriteClassText(rttr::instance object)
{
	rapidjson::Document document;
	WriteClassDocument(object, document);
	rapidjson::StringBuffer buffer;
	rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
	document.Accept(writer);
	return std::string(buffer.GetString(), buffer.GetSize());
}

bool JsonSerializer::WriteClassFileInstance(rttr::instance object, const std::string& sPath)
{
	if (!object.is_valid())
		return false;
	// The full text exists before the file is touched.
	const std::string sText = WriteClassText(object);
	if (!GetFiles().SaveWholeFile(sPath, sText.data(), sText.size()))
	{
		LogError("Failed to write class file: " + sPath);
		return false;
	}
	return true;
}
