/*
 * Entity trees travel between JSON and a World. ReadEntity builds a tree from a JSON object,
 * RegisterEntityTree queues it in m_EntitiesToAdd, and references to other entities wait in
 * m_PendingReferences until PreTick connects them by ID. The tests therefore look at the world
 * before and after PreTick, and the order of read, register and PreTick matters. ReadRoots does
 * the first two steps for a JSON array, and WriteText turns an entity back into text. The recorder
 * on the application's logger shows which problems are reported and which pass in silence.
 */
#include "core/ecs/Camera.h"
#include "core/ecs/Transform.h"
#include "core/serialization/JsonSerializer.h"
#include "ecs/EcsTestSupport.h"
#include "reflection/EntityDoubles.h"
#include "serialization/SerializationHelpers.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <gtest/gtest.h>

#include <string>

using namespace tes::test;

namespace
{
class EntityTree : public testing::Test
{
protected:
	void SetUp() override { ForceEntityDoubles(); }
	void TearDown() override { m_App.GetWorldManager().Clear(); }

	JsonSerializer& Serializer() { return m_App.GetJsonSerializer(); }

	static rapidjson::Document Parse(const std::string& sJson)
	{
		// The check below is an EXPECT because a fatal ASSERT can only be used in a function that
		// returns void.
		rapidjson::Document document;
		document.Parse(sJson.c_str());
		EXPECT_FALSE(document.HasParseError()) << sJson;
		return document;
	}

	// Reads each root of a JSON array into the world and queues it.
	void ReadRoots(World& world, const std::string& sJson)
	{
		// The parsed document has to stay alive through the loop, since each root is a reference
		// into it.
		const rapidjson::Document roots = Parse(sJson);
		ASSERT_TRUE(roots.IsArray());
		for (const rapidjson::Value& root : roots.GetArray())
			Serializer().RegisterEntityTree(&world, Serializer().ReadEntity(root, &world, nullptr));
	}

	std::string WriteText(Entity* pEntity)
	{
		rapidjson::Document document(rapidjson::kObjectType);
		Serializer().WriteEntity(pEntity, document, document.GetAllocator());
		rapidjson::StringBuffer buffer;
		rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
		document.Accept(writer);
		return std::string(buffer.GetString(), buffer.GetSize());
	}

	// Declared first because the recorder and the world are built from it, and so destroyed last.
	tes::test::TestApplication m_App;
	LogRecorder m_Log{m_App.GetLogger()};
	World m_World{&m_App};
};

// Takes the run-time class of each component and keeps the list order, so comparing the result
// checks order and duplicates as well as presence.
std::vector<std::string> ComponentTypes(const Entity* pEntity)
{
	std::vector<std::string> names;
	for (const Component* pComponent : pEntity->m_Components)
		names.push_back(rttr::type::get(*pComponent).get_name().to_string());
	return names;
}

TEST_F(EntityTree, TreeWithComponentsAndReferencesSurvivesWriteReadWrite)
{
	auto* pRoot = new RefTest(&m_World);
	// IDs are set by hand because references are stored as IDs, and the copy is checked against
	// these numbers.
	pRoot->m_uiID = 10;
	pRoot->m_sLabel = "root";
	auto* pMover = pRoot->AddComponent<MoverComponent>();
	pMover->m_fSpeed = 2.5f;
	pRoot->AddComponent<ArmorComponent>()->m_iArmor = 4;
	auto* pChild = new MonsterDouble(&m_World);
	pChild->m_uiID = 11;
	pChild->m_iHealth = 7;
	pChild->SetParent(pRoot);
	auto* pGrandchild = new Entity(&m_World);
	pGrandchild->m_uiID = 12;
	pGrandchild->SetParent(pChild);
	pGrandchild->AddComponent<ArmorComponent>();
	auto* pSecondChild = new Entity(&m_World);
	pSecondChild->m_uiID = 13;
	pSecondChild->SetParent(pRoot);
	// The references cover an entity, a derived entity, components, a list with a null in it and
	// one held by a component. Some point forward: the root is read before the grandchild it names
	// exists, so they cannot be connected during the read.
	pRoot->m_pOther = pGrandchild;
	pRoot->m_pMonster = pChild;
	pRoot->m_pPart = pGrandchild->m_pTransform;
	pRoot->m_pMover = pMover;
	pRoot->m_Friends = {pSecondChild, nullptr, pChild};
	pMover->m_pGoal = pSecondChild;
	pRoot->m_pTransform->SetPosition(glm::vec3(1.0f, 2.0f, 3.0f), false); // moves the children along
	Serializer().RegisterEntityTree(&m_World, pRoot);
	m_World.PreTick(); // components become active

	const std::string sWritten = WriteText(pRoot);
	const rapidjson::Document written = Parse(sWritten);
	EXPECT_EQ(written.MemberBegin()->name, "EntityType");
	EXPECT_EQ(written["Components"][0]["ComponentType"], "Transform");

	World copyWorld(&m_App);
	Entity* pRead = Serializer().ReadEntity(written, &copyWorld, nullptr);
	ASSERT_NE(pRead, nullptr);
	Serializer().RegisterEntityTree(&copyWorld, pRead);
	// References are still waiting after registration. PreTick has to connect them and empty the
	// list.
	EXPECT_FALSE(copyWorld.m_PendingReferences.empty());
	copyWorld.PreTick();
	EXPECT_TRUE(copyWorld.m_PendingReferences.empty());

	auto* pRoot2 = dynamic_cast<RefTest*>(pRead);
	ASSERT_NE(pRoot2, nullptr);
	EXPECT_EQ(pRoot2->GetID(), 10u);
	EXPECT_EQ(pRoot2->m_sLabel, "root");
	EXPECT_EQ(pRoot2->m_pTransform->GetPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
	EXPECT_EQ(ComponentTypes(pRoot2), (std::vector<std::string>{"Transform", "MoverComponent", "ArmorComponent"}));
	ASSERT_EQ(pRoot2->m_Children.size(), 2u);
	auto* pChild2 = dynamic_cast<MonsterDouble*>(pRoot2->m_Children[0]);
	ASSERT_NE(pChild2, nullptr);
	EXPECT_EQ(pChild2->m_iHealth, 7);
	EXPECT_EQ(pRoot2->m_Children[1]->GetID(), 13u);
	ASSERT_EQ(pChild2->m_Children.size(), 1u);
	Entity* pGrandchild2 = pChild2->m_Children[0];
	EXPECT_EQ(pGrandchild2->GetParent(), pChild2);
	EXPECT_EQ(ComponentTypes(pGrandchild2), (std::vector<std::string>{"Transform", "ArmorComponent"}));
	// The grandchild was never moved itself. It has the root's position because moving the root
	// carried its descendants along, and that must survive the copy.
	EXPECT_EQ(pGrandchild2->m_pTransform->GetPosition(), glm::vec3(1.0f, 2.0f, 3.0f));

	// Every reference points into the copy.
	EXPECT_EQ(pRoot2->m_pOther, pGrandchild2);
	EXPECT_EQ(pRoot2->m_pMonster, pChild2);
	EXPECT_EQ(pRoot2->m_pPart, pGrandchild2->m_pTransform);
	auto* pMover2 = pRoot2->GetComponent<MoverComponent>();
	ASSERT_NE(pMover2, nullptr);
	EXPECT_EQ(pRoot2->m_pMover, pMover2);
	EXPECT_FLOAT_EQ(pMover2->m_fSpeed, 2.5f);
	EXPECT_EQ(pMover2->m_pGoal, pRoot2->m_Children[1]);
	// The null stays in the middle, so list positions are kept and not closed up.
	EXPECT_EQ(pRoot2->m_Friends, (std::vector<Entity*>{pRoot2->m_Children[1], nullptr, pChild2}));

	// Writing the copy must give the same text again, which also covers written properties that
	// have no check of their own above.
	EXPECT_EQ(WriteText(pRead), sWritten);
	EXPECT_TRUE(m_Log.m_Messages.empty());
	copyWorld.Unload();
	m_World.Unload();
}

TEST_F(EntityTree, RootsReferencingEachOtherAreConnectedAtTheFirstPreTick)
{
	ReadRoots(m_World, R"([
		{"EntityType": "RefTest", "ID": 100, "Other": 101, "Components": [], "Children": []},
		{"EntityType": "RefTest", "ID": 101, "Other": 100, "Components": [], "Children": []}])");
	ASSERT_EQ(m_World.m_EntitiesToAdd.size(), 2u);
	auto* pA = static_cast<RefTest*>(m_World.m_EntitiesToAdd[0]);
	auto* pB = static_cast<RefTest*>(m_World.m_EntitiesToAdd[1]);
	// Root 100 was read before 101 existed, and reading 101 did not fill the pointer in
	// afterwards. Only PreTick connects the pair.
	EXPECT_EQ(pA->m_pOther, nullptr);
	m_World.PreTick();
	EXPECT_EQ(pA->m_pOther, pB);
	EXPECT_EQ(pB->m_pOther, pA);
	m_World.Unload();
}

TEST_F(EntityTree, ReferencesToMissingOrNoEntityLeaveThePropertyAndLogNothing)
{
	// No entity has ID 999, 77 or 998, and -1 is the written form of no entity. In "Friends", 5 is
	// the holder itself and connects, while 998 leaves a null in its slot, so the list keeps two
	// elements.
	ReadRoots(m_World, R"([{"EntityType": "RefTest", "ID": 5, "Other": 999, "Monster": -1, "Part": 77,
		"Friends": [5, 998], "Components": [], "Children": []}])");
	m_World.PreTick();
	auto* pEntity = static_cast<RefTest*>(m_World.FindEntity(uint64_t(5)));
	ASSERT_NE(pEntity, nullptr);
	EXPECT_EQ(pEntity->m_pOther, nullptr);
	EXPECT_EQ(pEntity->m_pMonster, nullptr);
	EXPECT_EQ(pEntity->m_pPart, nullptr);
	EXPECT_EQ(pEntity->m_Friends, (std::vector<Entity*>{pEntity, nullptr}));
	EXPECT_TRUE(m_Log.m_Messages.empty());
	m_World.Unload();
}

TEST_F(EntityTree, ReferencesOfTheWrongClassAreRefusedOrCleared)
{
	// "Monster" wants a Monster; "Mover" wants a MoverComponent that entity 2 does not have, so it stays null.
	ReadRoots(m_World, R"([
		{"EntityType": "RefTest", "ID": 1, "Monster": 2, "Mover": 2, "Components": [], "Children": []},
		{"EntityType": "Entity", "ID": 2, "Components": [], "Children": []}])");
	auto* pEntity = static_cast<RefTest*>(m_World.m_EntitiesToAdd[0]);
	m_World.PreTick();
	EXPECT_EQ(pEntity->m_pMonster, nullptr);
	EXPECT_EQ(pEntity->m_pMover, nullptr);
	// Only the entity of the wrong class is logged. The missing MoverComponent leaves its pointer
	// null without a message.
	EXPECT_EQ(m_Log.Count("Could not connect entity or component"), 1u);
	m_World.Unload();
}

TEST_F(EntityTree, AHolderRemovedBeforeThePreTickIsNeverResolved)
{
	ReadRoots(m_World, R"([
		{"EntityType": "RefTest", "ID": 1, "Other": 2, "Components": [
			{"ComponentType": "MoverComponent", "Goal": 2}], "Children": []},
		{"EntityType": "Entity", "ID": 2, "Components": [], "Children": []}])");
	// One record is for "Other" on the entity and one for "Goal" on its component, so removing the
	// entity takes away the holders of both.
	ASSERT_EQ(m_World.m_PendingReferences.size(), 2u);
	m_World.m_EntitiesToAdd[0]->Destroy();
	m_World.PreTick(); // deletes the holder, then resolves: its records find no holder
	EXPECT_TRUE(m_World.m_PendingReferences.empty());
	EXPECT_EQ(m_World.m_Entities.size(), 1u);
	EXPECT_TRUE(m_Log.m_Messages.empty());
	m_World.Unload();
}

TEST_F(EntityTree, ATransformObjectChangesTheExistingTransform)
{
	ReadRoots(m_World, R"([{"EntityType": "Entity", "ID": 3, "Components": [
		{"ComponentType": "Transform", "World Position": [4.0, 5.0, 6.0], "World Scale": [2.0, 2.0, 2.0]}],
		"Children": []}])");
	Entity* pEntity = m_World.m_EntitiesToAdd[0];
	// An entity has a Transform without any AddComponent call, so the JSON object must change that
	// one. The pointer is taken after the read and must still be the same after PreTick.
	Transform* pTransform = pEntity->m_pTransform;
	m_World.PreTick();
	EXPECT_EQ(pEntity->m_pTransform, pTransform);
	EXPECT_EQ(ComponentTypes(pEntity), (std::vector<std::string>{"Transform"}));
	EXPECT_EQ(pTransform->GetPosition(), glm::vec3(4.0f, 5.0f, 6.0f));
	EXPECT_EQ(pTransform->GetScale(), glm::vec3(2.0f));
	m_World.Unload();
}

TEST_F(EntityTree, ASecondComponentOfOneClassIsDroppedWithItsReferences)
{
	ReadRoots(m_World, R"([
		{"EntityType": "Entity", "ID": 1, "Components": [
			{"ComponentType": "MoverComponent", "Speed": 3.0, "Goal": 2},
			{"ComponentType": "MoverComponent", "Speed": 9.0, "Goal": 1}], "Children": []},
		{"EntityType": "Entity", "ID": 2, "Components": [], "Children": []}])");
	// Two "Goal" values were read but one record remains: the dropped component's record must go
	// with it, or PreTick would work on a holder that is no longer there. The first component
	// wins, so speed 3 stays and 9 is lost.
	EXPECT_EQ(m_World.m_PendingReferences.size(), 1u);
	m_World.PreTick();
	Entity* pEntity = m_World.FindEntity(uint64_t(1));
	EXPECT_EQ(ComponentTypes(pEntity), (std::vector<std::string>{"Transform", "MoverComponent"}));
	auto* pMover = pEntity->GetComponent<MoverComponent>();
	EXPECT_FLOAT_EQ(pMover->m_fSpeed, 3.0f);
	EXPECT_EQ(pMover->m_pGoal, m_World.FindEntity(uint64_t(2)));
	m_World.Unload();
}

TEST_F(EntityTree, UnregisteredClassesMakeNothingAndLogNothing)
{
	const rapidjson::Document unknownRoot =
		Parse(R"({"EntityType": "NoSuchEntity", "ID": 4, "Components": [], "Children": []})");
	EXPECT_EQ(Serializer().ReadEntity(unknownRoot, &m_World, nullptr), nullptr);
	// Transform is a known class, but not an entity class, so the result is null just as for an
	// unknown name.
	const rapidjson::Document notAnEntity = Parse(R"({"EntityType": "Transform", "Components": [], "Children": []})");
	EXPECT_EQ(Serializer().ReadEntity(notAnEntity, &m_World, nullptr), nullptr);

	// NoSuchComponent is unknown and MonsterDouble is an entity, so only ArmorComponent is added.
	// The unknown child is skipped without stopping the read of its sibling with ID 6.
	ReadRoots(m_World, R"([{"EntityType": "Entity", "ID": 4, "Components": [
		{"ComponentType": "NoSuchComponent"}, {"ComponentType": "MonsterDouble"}, {"ComponentType": "ArmorComponent"}],
		"Children": [{"EntityType": "NoSuchEntity", "Components": [], "Children": []},
			{"EntityType": "Entity", "ID": 6, "Components": [], "Children": []}]}])");
	m_World.PreTick();
	Entity* pEntity = m_World.FindEntity(uint64_t(4));
	ASSERT_NE(pEntity, nullptr);
	EXPECT_EQ(ComponentTypes(pEntity), (std::vector<std::string>{"Transform", "ArmorComponent"}));
	ASSERT_EQ(pEntity->m_Children.size(), 1u);
	EXPECT_EQ(pEntity->m_Children[0]->GetID(), 6u);
	EXPECT_EQ(m_World.m_Entities.size(), 2u);
	EXPECT_TRUE(m_Log.m_Messages.empty());
	m_World.Unload();
}

TEST_F(EntityTree, MalformedMembersAreSkippedNotTrusted)
{
	// Reading trees straight from a chunk: wrong kinds must neither assert nor crash.
	ReadRoots(m_World, R"([{"EntityType": "RefTest", "ID": -3, "Other": "x", "Friends": {}, "Components": 5,
		"Children": [7, {"EntityType": 1}, {"EntityType": "Entity"}]}])");
	// The root survives its bad members, and of its children only the last is made: 7 is not an
	// object and the EntityType 1 is not a string. The queue has two entries because
	// RegisterEntityTree adds descendants as well as the root.
	ASSERT_EQ(m_World.m_EntitiesToAdd.size(), 2u);
	EXPECT_EQ(m_World.m_EntitiesToAdd[0]->m_Children.size(), 1u);
	m_World.Unload();
}

// The answer is the largest ID at any depth, or 0 if there is none. ID 500 is found below three
// levels of entities without an ID, and 9 wins over its child's 4. The largest 64-bit value is
// returned whole, while negative, fractional and text IDs and an element that is no object count
// for nothing.
TEST_F(EntityTree, GetMaxEntityIdSearchesEveryDepth)
{
	const struct
	{
		const char* szJson;
		uint64_t uiExpected;
	} cases[] = {
		{"[]", 0},
		{R"([{"Children": [{"Children": [{"Children": [{"ID": 500, "Children": []}]}]}]}])", 500},
		{R"([{"ID": 3, "Children": []}, {"ID": 9, "Children": [{"ID": 4}]}, {"ID": 2}])", 9},
		{R"([{"ID": 18446744073709551615}])", 18446744073709551615ull},
		{R"([{"ID": -4}, {"ID": 1.5}, {"ID": "7"}, 3])", 0},
	};
	for (const auto& entry : cases)
		EXPECT_EQ(Serializer().GetMaxEntityId(Parse(entry.szJson)), entry.uiExpected) << entry.szJson;
}

TEST_F(EntityTree, TheFirstMainCameraOfATreeBecomesTheWorldsOnlyWhenItHasNone)
{
	ReadRoots(m_World, R"([{"EntityType": "Entity", "ID": 1, "Components": [], "Children": [
		{"EntityType": "Camera", "ID": 2, "IsMainCamera": false, "Components": [], "Children": []},
		{"EntityType": "Camera", "ID": 3, "IsMainCamera": true, "Components": [], "Children": [
			{"EntityType": "Camera", "ID": 4, "IsMainCamera": true, "Components": [], "Children": []}]}]}])");
	ASSERT_NE(m_World.m_pMainCamera, nullptr);
	// Camera 2 is not marked as main, so 3 is the first that is. Camera 4 is marked too but lies
	// below 3 and does not replace it. No PreTick has run, so the choice is made while the tree is
	// read and registered.
	EXPECT_EQ(m_World.m_pMainCamera->GetID(), 3u);

	ReadRoots(m_World, R"([{"EntityType": "Camera", "ID": 5, "IsMainCamera": true, "Components": [], "Children": []}])");
	EXPECT_EQ(m_World.m_pMainCamera->GetID(), 3u);
	// Four entities come from the first tree and one from the second: camera 5 is still queued, it
	// just does not become the main camera.
	EXPECT_EQ(m_World.m_EntitiesToAdd.size(), 5u);
	m_World.Unload();
}
} // namespace
