// Writing values: one JSON form per kind of value, the first matching kind wins.
#include "core/serialization/JsonSerializer.h"

#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "core/serialization/JsonValueKinds.h"
#include "core/serialization/VColor.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>

using namespace tes::serialization;

namespace
{
// RapidJSON copies the text when given an allocator, so the view may refer to a temporary string.
// The explicit size keeps text with embedded null characters whole.
void SetString(rapidjson::Value& json, rttr::string_view text, JsonSerializer::Allocator& allocator)
{
	// An empty view may carry a null pointer, which the JSON library refuses.
	json.SetString(text.empty() ? "" : text.data(), rapidjson::SizeType(text.size()), allocator);
}

template <typename V>
void WriteFloatArray(rapidjson::Value& json, const V& vector, int iCount, JsonSerializer::Allocator& allocator)
{
	// SetArray discards what json held before. iCount must not exceed the number of components in
	// the vector, because the index is not checked here. Widening to double is exact, so 0.1f is
	// stored as about 0.10000000149 and narrows back to the same float.
	json.SetArray();
	for (int i = 0; i < iCount; ++i)
		json.PushBack(rapidjson::Value(double(vector[i])), allocator);
}

template <typename V>
void WriteUintArray(rapidjson::Value& json, const V& vector, int iCount, JsonSerializer::Allocator& allocator)
{
	json.SetArray();
	for (int i = 0; i < iCount; ++i)
		json.PushBack(rapidjson::Value(unsigned(vector[i])), allocator);
}

void WritePair(rapidjson::Value& json, const PlayerPrefs::Pair* pPair, JsonSerializer::Allocator& allocator)
{
	// A null pPair fails all three casts, so it ends as an empty object, just like a pair holding
	// some other value type.
	if (auto* pInt = dynamic_cast<const PlayerPrefs::PlayerPair<int>*>(pPair))
		json.SetInt(pInt->m_Value);
	else if (auto* pFloat = dynamic_cast<const PlayerPrefs::PlayerPair<float>*>(pPair))
		json.SetDouble(double(pFloat->m_Value));
	else if (auto* pString = dynamic_cast<const PlayerPrefs::PlayerPair<std::string>*>(pPair))
		json.SetString(pString->m_Value.data(), rapidjson::SizeType(pString->m_Value.size()), allocator);
	else
		json.SetObject();
}

// The member name of a written map key.
bool KeyText(const rapidjson::Value& key, std::string& sOut)
{
	char szText[64];
	if (key.IsString())
	{
		sOut.assign(key.GetString(), key.GetStringLength());
		return true;
	}
	// IsInt64 holds for any integer that fits the signed range, whichever setter wrote it, so the
	// unsigned branch is left with values above INT64_MAX. IsDouble is true just for values stored
	// as double: an int key 5 gives "5", a float key 1.5 gives "1.500000".
	if (key.IsInt64())
		std::snprintf(szText, sizeof(szText), "%" PRId64, key.GetInt64());
	else if (key.IsUint64())
		std::snprintf(szText, sizeof(szText), "%" PRIu64, key.GetUint64());
	else if (key.IsDouble())
	{
		const double dValue = key.GetDouble();
		// Converting a double outside float's range is undefined, so such values are printed
		// without narrowing. NaN and infinity fail the comparison and take that path too.
		if (std::fabs(dValue) <= double(FLT_MAX))
			std::snprintf(szText, sizeof(szText), "%f", double(float(dValue)));
		else
			std::snprintf(szText, sizeof(szText), "%f", dValue);
	}
	else if (key.IsBool())
		std::snprintf(szText, sizeof(szText), "%d", key.GetBool() ? 1 : 0);
	else
		return false;
	sOut = szText;
	return true;
}
} // namespace

void JsonSerializer::WriteProperty(rapidjson::Value& jsonObject, const rttr::property& property,
	rttr::instance object, Allocator& allocator)
{
	rapidjson::Value name;
	SetString(name, property.get_name(), allocator);
	rapidjson::Value value;
	WriteVariant(value, property.get_value(object), allocator);
	// AddMember moves from both values and leaves them null, so neither may be used afterwards.
	jsonObject.AddMember(name, value, allocator);
}

void JsonSerializer::WriteObject(rapidjson::Value& json, rttr::instance object, Allocator& allocator)
{
	// An invalid instance still yields an object, an empty one, rather than null.
	json.SetObject();
	if (!object.is_valid())
		return;
	// The derived type is asked for so that an object passed through a base class keeps its
	// subclass properties; RTTR lists inherited properties along with them.
	for (const rttr::property& property : object.get_derived_type().get_properties())
		WriteProperty(json, property, object, allocator);
}

// Recurses through WriteObject, WriteAssociative and the sequential branch until it reaches plain
// values. The type comparisons are exact, so a wrapped value has to be unwrapped by the caller
// first.
void JsonSerializer::WriteVariant(rapidjson::Value& json, const rttr::variant& value, Allocator& allocator)
{
	// Null is the result for an invalid variant and also for a type that no branch below accepts,
	// such as signed char.
	json.SetNull();
	if (!value.is_valid())
		return;
	const rttr::type type = value.get_type();
	if (type == rttr::type::get<bool>())
		json.SetBool(value.get_value<bool>());
	else if (type == rttr::type::get<std::string>())
		SetString(json, value.get_value<std::string>(), allocator);
	else if (type == rttr::type::get<float>())
		json.SetDouble(double(value.get_value<float>()));
	else if (type == rttr::type::get<double>())
		json.SetDouble(value.get_value<double>());
	else if (type == rttr::type::get<unsigned short>())
		json.SetUint(value.get_value<unsigned short>());
	else if (type == rttr::type::get<unsigned int>())
		json.SetUint(value.get_value<unsigned int>());
	else if (type == rttr::type::get<uint64_t>())
		json.SetUint64(value.get_value<uint64_t>());
	else if (type == rttr::type::get<short>())
		json.SetInt(value.get_value<short>());
	else if (type == rttr::type::get<int>())
		json.SetInt(value.get_value<int>());
	else if (type == rttr::type::get<int64_t>())
		json.SetInt64(value.get_value<int64_t>());
	else if (type == rttr::type::get<glm::vec3>())
		WriteFloatArray(json, value.get_value<glm::vec3>(), 3, allocator);
	else if (type == rttr::type::get<glm::uvec3>())
		WriteUintArray(json, value.get_value<glm::uvec3>(), 3, allocator);
	else if (type == rttr::type::get<glm::vec2>())
		WriteFloatArray(json, value.get_value<glm::vec2>(), 2, allocator);
	else if (type == rttr::type::get<glm::uvec2>())
		WriteUintArray(json, value.get_value<glm::uvec2>(), 2, allocator);
	else if (type == rttr::type::get<VColor>())
		json.SetUint(value.get_value<VColor>().Pack());
	else if (IsPairPointer(type))
	{
		// A failed conversion is passed on as null, which WritePair turns into an empty object.
		bool bOk = false;
		PlayerPrefs::Pair* pPair = value.convert<PlayerPrefs::Pair*>(&bOk);
		WritePair(json, bOk ? pPair : nullptr, allocator);
	}
	else if (IsEntityPointer(type))
	{
		// IDs are written unsigned, so -1 cannot be mistaken for one: an entity with ID 42 gives
		// 42, a null pointer gives -1.
		bool bOk = false;
		const Entity* pEntity = value.convert<Entity*>(&bOk);
		if (bOk && pEntity)
			json.SetUint64(pEntity->GetID());
		else
			json.SetInt(-1);
	}
	else if (IsComponentPointer(type))
	{
		// A component is referred to by its owner entity's ID.
		bool bOk = false;
		// A component without an owner has no ID to give and becomes -1, the same as a null
		// component.
		const Component* pComponent = value.convert<Component*>(&bOk);
		if (bOk && pComponent && pComponent->GetOwner())
			json.SetUint64(pComponent->GetOwner()->GetID());
		else
			json.SetInt(-1);
	}
	else if (IsVClassValue(type))
		WriteObject(json, rttr::instance(value), allocator);
	else if (type.is_enumeration())
		SetString(json, type.get_enumeration().value_to_name(value), allocator);
	else if (type.is_associative_container())
		WriteAssociative(json, value, allocator);
	else if (type.is_sequential_container())
	{
		json.SetArray();
		const rttr::variant_sequential_view view = value.create_sequential_view();
		for (const rttr::variant& item : view)
		{
			rapidjson::Value element;
			// The view hands out items as reference wrappers, which would match none of the exact
			// type tests. An element of an unsupported type is still pushed, as null, so array
			// positions equal container positions.
			WriteVariant(element, item.extract_wrapped_value(), allocator);
			json.PushBack(element, allocator);
		}
	}
	else if (IsRegisteredValueClass(type))
		WriteObject(json, rttr::instance(value), allocator);
}

void JsonSerializer::WriteAssociative(rapidjson::Value& json, const rttr::variant& value, Allocator& allocator)
{
	// Set before the key check, so a map with a rejected key type is written as an empty object
	// beside the logged error.
	json.SetObject();
	const rttr::variant_associative_view view = value.create_associative_view();
	const rttr::type keyType = view.get_key_type();
	if (!keyType.is_arithmetic() && keyType != rttr::type::get<std::string>())
	{
		LogError("Invalid key type for map, key type must be arithmetic or string");
		return;
	}
	for (const auto& item : view)
	{
		rapidjson::Value key;
		// Keys take the same route as values and KeyText then turns the JSON form into text, so a
		// bool key true becomes "1". A key left null, such as a signed char, has no text and its
		// entry is skipped.
		WriteVariant(key, item.first.extract_wrapped_value(), allocator);
		std::string sKey;
		if (!KeyText(key, sKey))
			continue;
		rapidjson::Value name;
		name.SetString(sKey.data(), rapidjson::SizeType(sKey.size()), allocator);
		// Stays null for key-only containers: a set of 3 and 7 becomes {"3": null, "7": null}.
		rapidjson::Value element;
		if (!view.is_key_only_type())
			WriteVariant(element, item.second.extract_wrapped_value(), allocator);
		// Appends without looking for an equal name, so the repeated keys of a multimap become
		// repeated members.
		json.AddMember(name, element, allocator);
	}
}
