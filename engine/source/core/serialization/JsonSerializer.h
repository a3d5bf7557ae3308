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
//   file is kept as "<path>.bad" (then "<path>.2.bad", "<path>.3.bad", ...: no copy is ever replaced)
//   before the caller may replace it with defaults. A file that exists but cannot be read (permissions,
//   a directory, a FIFO) is logged and reported as CFR_INVALID_UNSAVED: only a missing file is "missing".
// - Files go through m_pFileSystem, or FileSystem::GetLocal() when it is null.
// - ReadClassFile returns false exactly when the caller should write its defaults to the path: the file is
//   missing, or it was unusable and its copy is kept. It returns true when the file was applied, and also
//   when it was unusable and no copy could be kept (the file must then not be overwritten).
// - WriteClassFile replaces the file atomically; true only when the whole text reached the disk.
// - Values that do not fit their property leave it unchanged, with a warning naming the key (see
//   JsonSerializerRead.cpp). A whole number is a valid value for a float or double property.
// - Entity and component references are recorded as PendingReference in the world being filled
//   (World::m_PendingReferences; ReferenceHooks may redirect them) and connected by ResolveReferences.
// - No state is kept between calls. Class files: main thread only. Entities and world files: the thread
//   that owns the world being filled (a loader thread for an asynchronous open).
#include "core/serialization/PendingReference.h"

#include <glm/vec2.hpp>
#include <rapidjson/document.h>
#include <rttr/type>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class Settings;
class Logger;
class FileSystem;
class World;
class Entity;
class Component;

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
	// Copies of unusable class files kept beside one path; past this the file is left untouched instead.
	static constexpr unsigned s_uiMaxBadCopies = 100;

	// The name of the uiNumber-th copy (from 1) of an unusable class file.
	static std::string BadCopyPath(const std::string& sPath, unsigned uiNumber);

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

	// Entity trees. An entity object is {"EntityType", <properties>, "Components": [...], "Children": [...]};
	// a component object is {"ComponentType", <properties>}. An entity keeps the "ID" of its object, and its
	// entity and component references wait in the world's pending list until ResolveReferences.

	// Builds the entity (and its components and children) without adding it to the world; the parent, when
	// given, is set before anything is read. Null when "EntityType" names no entity class (nothing logged).
	// Children nested deeper than s_uiMaxEntityDepth are not read.
	Entity* ReadEntity(const rapidjson::Value& json, World* pWorld, Entity* pParent);
	// Builds a component for the owner without giving it to the owner; null when "ComponentType" names no
	// component class.
	Component* ReadComponent(World* pWorld, const rapidjson::Value& json, Entity* pOwner);
	// Fills json (made an object) with the entity, its active components (the transform first) and children.
	void WriteEntity(Entity* pEntity, rapidjson::Value& json, Allocator& allocator);
	void WriteComponent(Component* pComponent, rapidjson::Value& json, Allocator& allocator);
	// The largest "ID" in an array of entity objects and their children at any depth; 0 when there is none.
	uint64_t GetMaxEntityId(const rapidjson::Value& entities) const;
	// Queues the tree in the world, depth first; the first main camera met becomes the world's main camera
	// when it has none. A null root is ignored.
	void RegisterEntityTree(World* pWorld, Entity* pRoot);
	// Connects the world's pending references to the active entities and empties the list (World::PreTick).
	// A record whose target or holder is not active is dropped silently.
	void ResolveReferences(World* pWorld);

	// World files. LoadWorld fills a constructed, not yet initialised world from a file whose extension is the
	// settings' world file extension; true when the world was built. A file that is rejected leaves the world
	// as it was. Safe on a loader thread for a world no other thread uses (the logger and file system lock).
	bool LoadWorld(World* pWorld, const std::string& sPath);
	// Builds the world from a parsed document; false (the world unchanged) when the version is not accepted
	// or the document is malformed.
	bool ParseWorld(World* pWorld, const rapidjson::Value& root);

	// Limits that keep a bad world file from exhausting the stack or memory.
	static constexpr size_t s_uiMaxWorldFileBytes = size_t(64) << 20;
	static constexpr unsigned s_uiMaxEntityDepth = 64;
	static constexpr size_t s_uiMaxWorldEntities = 500000;
	static constexpr uint32_t s_uiMaxWorldParticles = 1000000;
	static constexpr double s_dMaxWorldGridSize = 65536.0;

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
	E_ClassFileRead MoveBadFileAside(const std::string& sPath);
	// Tries the numbered bad-copy names in turn until place(name) succeeds or fails for another reason than a
	// taken name; logs the outcome.
	E_ClassFileRead PlaceBadCopy(const std::string& sPath, const std::function<bool(const std::string&)>& place);
	FileSystem& GetFiles() const;
	void RefuseValue(const rapidjson::Value& json, const rttr::property& property);

	void WriteObject(rapidjson::Value& json, rttr::instance object, Allocator& allocator);
	void WriteAssociative(rapidjson::Value& json, const rttr::variant& value, Allocator& allocator);
	void ReadObject(World* pWorld, rttr::instance object, const rapidjson::Value& json);
	void ReadAssociative(World* pWorld, rttr::instance object, rttr::variant& value, const rapidjson::Value& json,
		const rttr::property& property, const rttr::type& type, rttr::variant current);
	void ReadSequential(World* pWorld, rttr::instance object, rttr::variant& value, const rapidjson::Value& json,
		const rttr::property& property, const rttr::type& type, rttr::variant current);
	bool RecordReference(World* pWorld, rttr::instance object, const rapidjson::Value& json,
		const rttr::property& property, const rttr::type& type, int iIndex);

	void ReadObjectProperties(World* pWorld, rttr::instance object, const rttr::type& type, const rapidjson::Value& json);
	Entity* ReadEntityAt(const rapidjson::Value& json, World* pWorld, Entity* pParent, unsigned uiDepth);
	uint64_t GetMaxEntityIdAt(const rapidjson::Value& entities, unsigned uiDepth) const;
	bool ConnectReference(rttr::instance holder, const PendingReference& reference, Entity* pTarget);
	bool InsertReference(rttr::instance holder, const PendingReference& reference, Entity* pTarget);

	// The flat layout ("Version" up to 1.02): every root entity is read at once.
	bool ParseFlatWorld(World* pWorld, const rapidjson::Value& root);
	// The chunked layout ("Version" 1.1 and above): entities are stored per chunk.
	bool ParseChunkedWorld(World* pWorld, const rapidjson::Value& root);
	// Gives a flat world its chunk system: one default chunk over the whole world size.
	void CreateFlatChunkSystem(World* pWorld, const glm::uvec2& worldSize);

	void LogError(const std::string& sMessage);
};
