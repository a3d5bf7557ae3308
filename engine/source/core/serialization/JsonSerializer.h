#pragma once
// JsonSerializer: JSON class files and the value rules every engine file uses.
//
// Class file: {"Type": <registered class name>, "Data": {<property display name>: <value>, ...}}, written
// pretty-printed (four blanks) with every public property in reflection order, base classes first.
//
// Contract:
// - LoadClassFile reads a class file into an object. A file that opens but cannot be read, parsed or
//   applied (not JSON, not an object, no "Type"/"Data" or the wrong kinds, an unknown class, a class the
//   object is not) is a failure: it is logged under "JsonSerializer", applies nothing, and a copy of the
//   file is kept as "<path>.bad" before the caller may replace it with defaults.
// - ReadClassFile returns false exactly when the caller should write its defaults to the path: the file is
//   missing, or it was unusable and its copy is kept. It returns true when the file was applied, and also
//   when it was unusable and no copy could be kept (the file must then not be overwritten).
// - WriteClassFile replaces the file atomically; true only when the whole text reached the disk.
// - Values that do not fit their property leave it unchanged, silently (see JsonSerializerRead.cpp).
// - Entity and component references are recorded as PendingReference through ReferenceHooks.
// - Main thread only; no state is kept between calls.
#include "core/serialization/PendingReference.h"

#include <glm/glm.hpp>
#include <rapidjson/document.h>
#include <rttr/type>

#include <cstddef>
#include <cstdint>
#include <string>

class Settings;
class Logger;
class FileSystem;
class World;
class Entity;

enum class E_ClassFileRead
{
	CFR_OK,             // the document was applied
	CFR_MISSING,        // the file cannot be opened
	CFR_INVALID_KEPT,   // unusable; nothing applied; a copy is at "<path>.bad"
	CFR_INVALID_UNSAVED // unusable; nothing applied; no copy could be kept: do not overwrite the file
};

class JsonSerializer
{
public:
	using Allocator = rapidjson::Document::AllocatorType;

	// Class files larger than this are refused, so a bad file cannot make us allocate without bound.
	static constexpr size_t s_uiMaxClassFileBytes = size_t(16) << 20;

	JsonSerializer(Settings* pSettings, Logger* pLogger) : m_pSettings(pSettings), m_pLogger(pLogger) {}

	template <typename T>
	bool ReadClassFile(T* pObject, const std::string& sPath)
	{
		const E_ClassFileRead eResult = LoadClassFile(pObject, sPath);
		return eResult == E_ClassFileRead::CFR_OK || eResult == E_ClassFileRead::CFR_INVALID_UNSAVED;
	}

	template <typename T>
	E_ClassFileRead LoadClassFile(T* pObject, const std::string& sPath)
	{
		return LoadClassFileInstance(ToInstance(pObject), sPath);
	}

	template <typename T>
	bool WriteClassFile(T* pObject, const std::string& sPath)
	{
		return WriteClassFileInstance(ToInstance(pObject), sPath);
	}

	// Applies a parsed class document; false when nothing could be applied.
	template <typename T>
	bool ApplyClassDocument(T* pObject, const rapidjson::Document& document)
	{
		return ApplyClassDocumentInstance(ToInstance(pObject), document);
	}

	// Parses and applies a class file's text; sSource names it in log lines. False when nothing was applied.
	template <typename T>
	bool ApplyClassText(T* pObject, const std::string& sText, const std::string& sSource)
	{
		return ApplyClassTextInstance(ToInstance(pObject), sText, sSource);
	}

	// Placeholder until world files load: fills a constructed, not yet initialised world; true when built.
	bool LoadWorld(World* pWorld, const std::string& sPath) { return false; }
	// Placeholder until world files load: connects the references read from files once their targets exist.
	void ResolveReferences(World* pWorld) {}

	// Placeholders until entity serialization lands: read one entity tree (null when its type is unknown),
	// write one, the largest "ID" of an entity array at any depth, and add a read tree to its world.
	Entity* ReadEntity(const rapidjson::Value& json, World* pWorld, Entity* pParent) { return nullptr; }
	void WriteEntity(Entity* pEntity, rapidjson::Value& json, Allocator& allocator) {}
	uint64_t GetMaxEntityId(const rapidjson::Value& entities) { return 0; }
	void RegisterEntityTree(World* pWorld, Entity* pRoot) {}
	// The chunked world layout, and the chunk system of a flat world (JsonSerializerChunkedWorld.cpp).
	bool ParseChunkedWorld(World* pWorld, const rapidjson::Value& root);
	void CreateFlatChunkSystem(World* pWorld, const glm::uvec2& worldSize);

	void WriteClassDocument(rttr::instance object, rapidjson::Document& document);

	// Pretty-printed text of a class document, exactly as WriteClassFile stores it.
	std::string WriteClassText(rttr::instance object);

	void WriteProperty(rapidjson::Value& jsonObject, const rttr::property& property, rttr::instance object,
		Allocator& allocator);
	void WriteVariant(rapidjson::Value& json, const rttr::variant& value, Allocator& allocator);

	void ReadProperty(World* pWorld, const rapidjson::Value& json, const rttr::property& property, rttr::instance object);
	void ReadVariant(World* pWorld, rttr::instance object, rttr::variant& value, const rapidjson::Value& json,
		const rttr::property& property, const rttr::type& type);
	void ReadContainer(World* pWorld, rttr::instance object, rttr::variant& value, const rapidjson::Value& json,
		const rttr::property& property, const rttr::type& type, rttr::variant current);
	void ReadContainerElement(World* pWorld, rttr::instance object, rttr::variant& value, const rapidjson::Value& json,
		const rttr::property& property, const rttr::type& type, int iIndex);

	Settings* m_pSettings = nullptr;
	Logger* m_pLogger = nullptr;
	FileSystem* m_pFileSystem = nullptr;

private:
	template <typename T>
	static rttr::instance ToInstance(T* pObject)
	{
		return pObject ? rttr::instance(*pObject) : rttr::instance();
	}

	E_ClassFileRead LoadClassFileInstance(rttr::instance object, const std::string& sPath);
	bool WriteClassFileInstance(rttr::instance object, const std::string& sPath);
	bool ApplyClassDocumentInstance(rttr::instance object, const rapidjson::Value& root);
	bool ApplyClassTextInstance(rttr::instance object, const std::string& sText, const std::string& sSource);
	E_ClassFileRead KeepBadFile(const std::string& sPath, const std::string& sText);

	void WriteObject(rapidjson::Value& json, rttr::instance object, Allocator& allocator);
	void WriteAssociative(rapidjson::Value& json, const rttr::variant& value, Allocator& allocator);
	void ReadObject(World* pWorld, rttr::instance object, const rapidjson::Value& json);
	void ReadAssociative(World* pWorld, rttr::instance object, rttr::variant& value, const rapidjson::Value& json,
		const rttr::property& property, const rttr::type& type, rttr::variant current);
	void ReadSequential(World* pWorld, rttr::instance object, rttr::variant& value, const rapidjson::Value& json,
		const rttr::property& property, const rttr::type& type, rttr::variant current);
	bool RecordReference(World* pWorld, rttr::instance object, const rapidjson::Value& json,
		const rttr::property& property, const rttr::type& type, int iIndex);

	void LogError(const std::string& sMessage);
};
