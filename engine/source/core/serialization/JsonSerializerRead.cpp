// Reading values: the inverse of the writer. A JSON value that does not fit the type produces nothing,
// so the property keeps its value.
#include "core/serialization/JsonSerializer.h"

#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "core/reflection/VClass.h"
#include "core/serialization/JsonValueKinds.h"
#include "core/serialization/VColor.h"

#include "core/Logger.h"

#include <glm/vec2.hpp>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <glm/vec3.hpp>

#include <cerrno>
#include <cstdlib>
#include <limits>

using namespace tes::serialization;

namespace
{
// Turns parsed JSON into the values of reflected properties. ReadObject looks up a JSON member for
// each property, and ReadProperty builds an rttr variant through ReadVariant or ReadContainer and
// sets it. An invalid variant means that nothing was read, and the readers clear theirs before
// they start. Entity and component references are only queued as PendingReference records, because
// their targets may not exist yet; ResolveReferences connects them later by ID. Pairs travel as
// raw pointers, so a reader that cannot store one has to discard it.
constexpr double s_dMaxFloat = 3.4028234e38;

// A whole number is a valid decimal: "ResolutionScale": 2 is 2.0.
bool IsFloatNumber(const rapidjson::Value& json)
{
	// IsNumber comes first because GetDouble asserts on other kinds. The bounds are tested as
	// double, before callers narrow: a double outside the range of float has no defined float
	// value. 1e39 is refused, 2 and -2.5 pass.
	return json.IsNumber() && json.GetDouble() <= s_dMaxFloat && json.GetDouble() >= -s_dMaxFloat;
}

// The JSON text of a refused value, cut short for the log.
std::string DescribeJson(const rapidjson::Value& json)
{
	rapidjson::StringBuffer buffer;
	rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
	json.Accept(writer);
	std::string sText(buffer.GetString(), buffer.GetSize());
	// The limit counts bytes: a text of 200 bytes is logged as its first 80 followed by the dots,
	// 83 in all.
	constexpr size_t kMaxShown = 80;
	if (sText.size() > kMaxShown)
		sText = sText.substr(0, kMaxShown) + "...";
	return sText;
}

// Reads the first uiCount elements and ignores extra ones: [1, 2, 3, 4] with a count of 3 gives 1,
// 2, 3. A failure may leave the vector partly written, so callers pass a local and drop it on
// false.
template <typename V>
bool ReadFloatArray(const rapidjson::Value& json, V& vector, rapidjson::SizeType uiCount)
{
	if (!json.IsArray() || json.Size() < uiCount)
		return false;
	for (rapidjson::SizeType i = 0; i < uiCount; ++i)
	{
		if (!json[i].IsNumber())
			return false;
		vector[int(i)] = float(json[i].GetDouble());
	}
	return true;
}

// Same contract as ReadFloatArray, but each element must be written as a whole number that fits a
// signed int; 128.0 is held as a double and is refused.
template <typename V>
bool ReadUintArray(const rapidjson::Value& json, V& vector, rapidjson::SizeType uiCount)
{
	if (!json.IsArray() || json.Size() < uiCount)
		return false;
	for (rapidjson::SizeType i = 0; i < uiCount; ++i)
	{
		if (!json[i].IsInt())
			return false;
		vector[int(i)] = unsigned(json[i].GetInt());
	}
	return true;
}

// A pair made from a JSON value, owned by the caller; null when the value has no pair form.
PlayerPrefs::Pair* ReadPair(const rapidjson::Value& json)
{
	if (json.IsString())
		return new PlayerPrefs::PlayerPair<std::string>(std::string(json.GetString(), json.GetStringLength()));
	// Must come before the float test, which also accepts whole numbers. 3 makes an int pair, 3.0
	// a float pair, and 3000000000, too large for int, falls through to a float pair.
	if (json.IsInt())
		return new PlayerPrefs::PlayerPair<int>(json.GetInt());
	if (IsFloatNumber(json))
		return new PlayerPrefs::PlayerPair<float>(float(json.GetDouble()));
	return nullptr;
}

// Deletes a pair the reader made when it does not end up in a property or container.
void DiscardRead(rttr::variant& value)
{
	// The variant holds just the pointer, so resetting it would not free the pair. Values of other
	// types are released by the reset itself.
	if (value.is_valid() && IsPairPointer(value.get_type()))
	{
		bool bOk = false;
		PlayerPrefs::Pair* pPair = value.convert<PlayerPrefs::Pair*>(&bOk);
		if (bOk)
			delete pPair;
	}
	value = rttr::variant();
}

// Writes the key only on success. ReadAssociative ignores the result and tests the key's validity,
// so a failed parse must leave the variant untouched. The text must be used up and fit I: "12a"
// fails, and so does "40000" for short.
template <typename I>
bool ParseInteger(const std::string& sText, rttr::variant& key)
{
	if (sText.empty())
		return false;
	// The parse functions never reset errno, so an old error would look like a new one. For
	// int64_t the overflow shows nowhere else: "9223372036854775808" returns the largest long
	// long, which passes the range test.
	errno = 0;
	char* pEnd = nullptr;
	if constexpr (std::numeric_limits<I>::is_signed)
	{
		const long long llValue = std::strtoll(sText.c_str(), &pEnd, 10);
		if (errno || *pEnd || llValue < std::numeric_limits<I>::min() || llValue > std::numeric_limits<I>::max())
			return false;
		key = I(llValue);
	}
	else
	{
		// strtoull accepts a minus sign and wraps: "-1" would become 18446744073709551615, a valid
		// uint64_t.
		if (sText[0] == '-')
			return false;
		const unsigned long long ullValue = std::strtoull(sText.c_str(), &pEnd, 10);
		if (errno || *pEnd || ullValue > std::numeric_limits<I>::max())
			return false;
		key = I(ullValue);
	}
	return true;
}

template <typename F>
bool ParseFloating(const std::string& sText, rttr::variant& key)
{
	if (sText.empty())
		return false;
	char* pEnd = nullptr;
	const double dValue = std::strtod(sText.c_str(), &pEnd);
	// strtod stops at the first character it cannot use, so anything left over refuses the key:
	// "1.5" passes, "1.5x" does not.
	if (*pEnd)
		return false;
	key = F(dValue);
	return true;
}

// The key of an arithmetic-keyed map parsed from a member name; false when it has no such form.
bool ParseArithmeticKey(const rttr::type& keyType, const std::string& sText, rttr::variant& key)
{
	if (keyType == rttr::type::get<short>())
		return ParseInteger<short>(sText, key);
	if (keyType == rttr::type::get<int>())
		return ParseInteger<int>(sText, key);
	if (keyType == rttr::type::get<int64_t>())
		return ParseInteger<int64_t>(sText, key);
	if (keyType == rttr::type::get<unsigned short>())
		return ParseInteger<unsigned short>(sText, key);
	if (keyType == rttr::type::get<unsigned int>())
		return ParseInteger<unsigned int>(sText, key);
	if (keyType == rttr::type::get<uint64_t>())
		return ParseInteger<uint64_t>(sText, key);
	if (keyType == rttr::type::get<float>())
		return ParseFloating<float>(sText, key);
	if (keyType == rttr::type::get<double>())
		return ParseFloating<double>(sText, key);
	// Arithmetic types not listed above, such as bool, end here with the key still invalid, and
	// the map entry is then logged as failed.
	return false;
}
// Names the holder by entity ID and class, so that resolving can find it again without the pointer.
// Entity IDs are read before any other property (base properties come first), so the ID is the file's.
void DescribeHolder(rttr::instance object, PendingReference& reference)
{
	const rttr::type holderType = object.get_derived_type();
	if (tes::reflection::IsSameOrDerived(holderType, rttr::type::get<Entity>()))
	{
		if (const Entity* pEntity = object.try_convert<Entity>())
		{
			reference.m_uiHolderId = pEntity->m_uiID;
			reference.m_HolderType = holderType;
		}
	}
	else if (tes::reflection::IsSameOrDerived(holderType, rttr::type::get<Component>()))
	{
		// A component is identified by its owner's ID together with its own class. Without an
		// owner there is no ID to record, and the holder fields stay as they were.
		const Component* pComponent = object.try_convert<Component>();
		if (pComponent && pComponent->GetOwner())
		{
			reference.m_uiHolderId = pComponent->GetOwner()->m_uiID;
			reference.m_HolderType = holderType;
		}
	}
}
} // namespace

void JsonSerializer::ReadProperty(World* pWorld, const rapidjson::Value& json, const rttr::property& property,
	rttr::instance object)
{
	const rttr::type type = property.get_type();
	rttr::variant value;
	if (IsContainer(type))
		ReadContainer(pWorld, object, value, json, property, type, property.get_value(object));
	else
		ReadVariant(pWorld, object, value, json, property, type);
	// References are recorded rather than read, and containers fill their value in place.
	const bool bReadInPlace = IsContainer(type) || IsReferenceType(type);
	// Nothing is set, so the property keeps its value. A recorded reference leaves the variant
	// invalid even when all went well, and the container readers log their own refusals; a warning
	// for either would be false or doubled.
	if (!value.is_valid())
	{
		if (!bReadInPlace)
			RefuseValue(json, property);
		return;
	}
	// The type must match exactly. set_value can still fail, for instance on a read-only property,
	// and then a pair in the variant has no owner and must be deleted here.
	if (value.get_type() != type || !property.set_value(object, value))
	{
		DiscardRead(value);
		RefuseValue(json, property);
	}
}

void JsonSerializer::RefuseValue(const rapidjson::Value& json, const rttr::property& property)
{
	if (m_pLogger)
		m_pLogger->Log(LL_WARNING, "JsonSerializer",
			"Refused the value " + DescribeJson(json) + " of \"" + property.get_name().to_string() + "\" (" +
				property.get_type().get_name().to_string() + "); it keeps its value");
}

void JsonSerializer::ReadObject(World* pWorld, rttr::instance object, const rapidjson::Value& json)
{
	if (!json.IsObject() || !object.is_valid())
		return;
	// The loop follows the registered properties, not the JSON: members without a property are
	// ignored, and properties without a member are left alone. Registration order also gives
	// DescribeHolder an ID that has already been read.
	for (const rttr::property& property : object.get_derived_type().get_properties())
	{
		const rttr::string_view name = property.get_name();
		// The explicit length lets the name be compared without a copy and without relying on a
		// terminating zero.
		const auto itMember = json.FindMember(rapidjson::StringRef(name.data(), name.size()));
		if (itMember != json.MemberEnd())
			ReadProperty(pWorld, itMember->value, property, object);
	}
}

// True means that the value has been dealt with, not that a record exists: dropped references
// return true as well, so ReadContainerElement stops there.
bool JsonSerializer::RecordReference(World* pWorld, rttr::instance object, const rapidjson::Value& json,
	const rttr::property& property, const rttr::type& type, int iIndex)
{
	if (!IsReferenceType(type) || !json.IsInt64())
		return false;
	// A reference inside a VClass value, or read without a world, is dropped.
	if (IsVClassValue(object.get_derived_type()) || !pWorld)
		return true;
	// The cast keeps the "no reference" mark: -1 becomes the largest uint64_t, which
	// ResolveReferences skips.
	PendingReference reference{object, property, type, uint64_t(json.GetInt64()), iIndex};
	DescribeHolder(object, reference);
	const auto& addPending = GetReferenceHooks().m_AddPendingReference;
	// A hook, when set, receives the record instead of the world's own list.
	if (addPending)
		addPending(pWorld, std::move(reference));
	else
		pWorld->m_PendingReferences.push_back(std::move(reference));
	return true;
}

void JsonSerializer::ReadVariant(World* pWorld, rttr::instance object, rttr::variant& value,
	const rapidjson::Value& json, const rttr::property& property, const rttr::type& type)
{
	// Cleared first, so each branch below can refuse a value just by leaving it unset.
	value = rttr::variant();
	if (type == rttr::type::get<bool>())
	{
		if (json.IsBool())
			value = json.GetBool();
	}
	else if (type == rttr::type::get<std::string>())
	{
		if (json.IsString())
			value = std::string(json.GetString(), json.GetStringLength());
	}
	else if (type == rttr::type::get<float>())
	{
		if (IsFloatNumber(json))
			value = float(json.GetDouble());
	}
	else if (type == rttr::type::get<double>())
	{
		if (json.IsNumber())
			value = json.GetDouble();
	}
	else if (type == rttr::type::get<unsigned short>())
	{
		if (json.IsUint())
			value = static_cast<unsigned short>(json.GetUint());
	}
	else if (type == rttr::type::get<unsigned int>())
	{
		if (json.IsUint())
			value = json.GetUint();
	}
	else if (type == rttr::type::get<uint64_t>())
	{
		if (json.IsUint64())
			value = json.GetUint64();
	}
	else if (type == rttr::type::get<short>())
	{
		if (json.IsInt())
			value = static_cast<short>(json.GetInt());
	}
	else if (type == rttr::type::get<int>())
	{
		if (json.IsInt())
			value = json.GetInt();
	}
	else if (type == rttr::type::get<int64_t>())
	{
		if (json.IsInt64())
			value = json.GetInt64();
	}
	else if (type == rttr::type::get<glm::vec3>())
	{
		glm::vec3 vector(0.0f);
		if (ReadFloatArray(json, vector, 3))
			value = vector;
	}
	else if (type == rttr::type::get<glm::uvec3>())
	{
		glm::uvec3 vector(0u);
		if (ReadUintArray(json, vector, 3))
			value = vector;
	}
	else if (type == rttr::type::get<glm::vec2>())
	{
		glm::vec2 vector(0.0f);
		if (ReadFloatArray(json, vector, 2))
			value = vector;
	}
	else if (type == rttr::type::get<glm::uvec2>())
	{
		glm::uvec2 vector(0u);
		if (ReadUintArray(json, vector, 2))
			value = vector;
	}
	else if (type == rttr::type::get<VColor>())
	{
		if (json.IsUint())
			value = VColor::Unpack(json.GetUint());
	}
	else if (IsPairPointer(type))
	{
		// From here the variant carries the only pointer to the new pair, until a property or
		// container takes it or DiscardRead deletes it.
		if (PlayerPrefs::Pair* pPair = ReadPair(json))
			value = pPair;
	}
	else if (IsReferenceType(type))
		RecordReference(pWorld, object, json, property, type, -1);
	else if (IsVClassValue(type))
	{
		if (!json.IsObject())
			return;
		// The property's own value is the starting point; a map item starts from a fresh value.
		rttr::variant copy = type == property.get_type() ? property.get_value(object) : type.create();
		// Only an object of exactly this type can be filled as a temporary and handed back.
		// Starting from the property's value means that members absent from the JSON keep their
		// current values.
		if (copy.get_type() != type)
			return;
		ReadObject(pWorld, rttr::instance(copy), json);
		value = std::move(copy);
	}
	else if (type.is_enumeration())
	{
		if (!json.IsString())
			return;
		rttr::variant named = type.get_enumeration().name_to_value(
			rttr::string_view(json.GetString(), json.GetStringLength()));
		// A name the enumeration does not know gives an invalid variant, so the value counts as
		// refused.
		if (named.is_valid())
			value = std::move(named);
	}
	else if (IsRegisteredValueClass(type))
	{
		if (!json.IsObject())
			return;
		rttr::variant created = type.create();
		if (created.get_type() == type)
		{
			// The new value is a temporary: references inside it would outlive it, so none are recorded.
			ReadObject(nullptr, rttr::instance(created), json);
			value = std::move(created);
		}
		else if (created.get_type().is_wrapper())
			value = std::move(created); // reported by the sequential reader; never set
		else if (created.is_valid() && created.get_type().is_pointer())
			created.get_type().get_raw_type().destroy(created);
	}
}

// Chooses the reader by the kind of the current value, which is also what gets filled.
// ReadSequential calls back into it for nested containers. If the value is neither kind, the
// result stays invalid.
void JsonSerializer::ReadContainer(World* pWorld, rttr::instance object, rttr::variant& value,
	const rapidjson::Value& json, const rttr::property& property, const rttr::type& type, rttr::variant current)
{
	value = rttr::variant();
	if (current.get_type().is_associative_container())
		ReadAssociative(pWorld, object, value, json, property, type, std::move(current));
	else if (current.get_type().is_sequential_container())
		ReadSequential(pWorld, object, value, json, property, type, std::move(current));
}

// Adds to the current value without clearing it. Inserting a key that is already present fails, so
// the existing entry stays and the new item is discarded.
void JsonSerializer::ReadAssociative(World* pWorld, rttr::instance object, rttr::variant& value,
	const rapidjson::Value& json, const rttr::property& property, const rttr::type& type, rttr::variant current)
{
	if (!json.IsObject())
	{
		RefuseValue(json, property);
		return;
	}
	rttr::variant_associative_view view = current.create_associative_view();
	const rttr::type keyType = view.get_key_type();
	const rttr::type itemType = view.get_value_type();
	const std::string sTypeName = property.get_type().get_name().to_string();
	for (auto it = json.MemberBegin(); it != json.MemberEnd(); ++it)
	{
		const std::string sName(it->name.GetString(), it->name.GetStringLength());
		rttr::variant key;
		// Member names are strings in JSON, so ReadVariant would refuse them for a numeric key
		// type; the text "7" has to be parsed into the number 7.
		if (keyType.is_arithmetic())
			ParseArithmeticKey(keyType, sName, key);
		else
			ReadVariant(pWorld, object, key, it->name, property, keyType);

		if (!view.is_key_only_type() && IsContainer(itemType))
		{
			// The item type is the same for all members, so the first one already ends the read,
			// before anything is inserted and with the result invalid.
			LogError("Associative containers cannot have containers as their value. See type: " + sTypeName);
			return;
		}

		bool bInserted = false;
		// A set takes its elements from the member names; the member values are not looked at.
		if (view.is_key_only_type())
		{
			if (key.is_valid() && key.convert(keyType))
				bInserted = view.insert(key).second;
		}
		else
		{
			rttr::variant item;
			ReadVariant(pWorld, object, item, it->value, property, itemType);
			// Both variants must be valid and take the view's exact types before the insert. If
			// any step fails, the item may still hold a pair, which is discarded below.
			if (key.is_valid() && item.is_valid() && key.convert(keyType) && item.convert(itemType))
				bInserted = view.insert(key, item).second;
			if (!bInserted)
				DiscardRead(item);
		}
		if (!bInserted)
			LogError("Failed to set associative container item. See type: " + sTypeName);
	}
	// Entries that failed were only logged; those that went in are kept.
	value = std::move(current);
}

void JsonSerializer::ReadSequential(World* pWorld, rttr::instance object, rttr::variant& value,
	const rapidjson::Value& json, const rttr::property& property, const rttr::type& type, rttr::variant current)
{
	if (!json.IsArray())
	{
		RefuseValue(json, property);
		return;
	}
	rttr::variant_sequential_view view = current.create_sequential_view();
	// The array's length decides the size of a resizable container: a vector of 5 read from 3
	// elements shrinks to 3.
	view.set_size(json.Size());
	const rttr::type elementType = view.get_value_type();
	const bool bNested = IsContainer(elementType);
	const std::string sTypeName = property.get_type().get_name().to_string();
	for (rapidjson::SizeType i = 0; i < json.Size(); ++i)
	{
		// A fixed-size container keeps its size; the view does not check indices itself, and a reference
		// recorded past the end would later be connected out of bounds.
		if (i >= view.get_size())
		{
			// With a fixed size of 3 and 5 JSON elements, indices 3 and 4 end up here and the
			// first three are still read.
			LogError("Failed to set sequential container item. See type: " + sTypeName);
			continue;
		}
		rttr::variant element;
		// A nested container starts from the value already in its slot. The view hands out a
		// wrapper, which must be unwrapped before ReadContainer can see the container type.
		if (bNested)
			ReadContainer(pWorld, object, element, json[i], property, elementType,
				view.get_value(i).extract_wrapped_value());
		else
			ReadContainerElement(pWorld, object, element, json[i], property, elementType, int(i));
		// Usual for a reference, which was recorded for later, and also the result for an element
		// that did not fit. The slot keeps what it held after the resize.
		if (!element.is_valid())
			continue;
		if (element.get_type().is_wrapper())
		{
			LogError("Wrapped container items aren't supported, make sure policy::ctor::as_object is set on "
					 "container items. See type: " +
				elementType.get_name().to_string());
			continue;
		}
		if (!element.convert(elementType) || !view.set_value(i, element))
		{
			LogError("Failed to set sequential container item. See type: " + sTypeName);
			DiscardRead(element);
		}
	}
	value = std::move(current);
}

void JsonSerializer::ReadContainerElement(World* pWorld, rttr::instance object, rttr::variant& value,
	const rapidjson::Value& json, const rttr::property& property, const rttr::type& type, int iIndex)
{
	value = rttr::variant();
	// Must run before ReadVariant, which would record the reference with index -1; InsertReference
	// needs the slot number and refuses a negative one.
	if (RecordReference(pWorld, object, json, property, type, iIndex))
		return;
	if (IsVClassValue(type))
	{
		if (!json.IsObject())
			return;
		rttr::variant created = type.create();
		if (created.get_type() != type)
			return;
		// The world is passed on, but RecordReference drops references whose holder is a VClass
		// value, so none will point into this temporary.
		ReadObject(pWorld, rttr::instance(created), json);
		value = std::move(created);
		return;
	}
	ReadVariant(pWorld, object, value, json, property, type);
}
