/*
 * Plays the first level with one bot and prints a trace of the run for a person to read. After
 * each frame it may report the world, health, bot, target, spawners, selected colliders and walls,
 * and a summary follows the loop. Its one assertion is that the first level is reached; winning is
 * printed, not checked.
 */
#include "PlayThrough.h"
#include "core/ecs/Transform.h"
#include "general/managers/GameManager.h"
#include "spawners/Spawner.h"
#include "spawners/SpawnerManager.h"
#include "spawners/BoundingWall.h"
#include "core/ecs/systems/physics/Collider.h"
#include <gtest/gtest.h>
using namespace endtoend;
using tes::test::GameHarness;
TEST(Probe, OnePlayer)
{
	GameHarness game;
	PlayThrough play(game);
	ASSERT_TRUE(play.ToFirstLevel({0}));
	LevelBot bot(game, "Player", 0); printf("level at %d\n", game.GetFrame());
	// Ends at the win or after 5400 frames, the same budget the play-through tests give the waves.
	for (int f = 0; f < 5400 && !play.Won(); ++f)
	{
		// The step must come before RunFrame, because it scripts input for the frame about to run.
		bot.Step();
		game.RunFrame();
		// Fetched anew after each frame, since that frame may have changed the current world.
		World* w = game.GetWorld();
		// Reports every 300 frames, every fifth frame from 605 to 695, and whenever the current
		// world is no longer the first level.
		if (f % 300 == 0 || (f > 600 && f < 700 && f % 5 == 0) || !play.On(Level(1)))
		{
			// The manager may be absent once another world is current; health then prints as -1.
			auto* gm = dynamic_cast<GameManager*>(w->FindEntity("GameManager"));
			Player* p = bot.Character();
			printf("f %d world %s health %.0f kills %d", f, w->m_sPath.c_str(), gm ? gm->GetHealth() : -1.0f, g_iKillCount);
			if (p) printf(" pos %.0f %.0f %.0f", p->GetTransform()->GetPosition().x, p->GetTransform()->GetPosition().y, p->GetTransform()->GetPosition().z);
			if (Entity* t = bot.NearestTarget()) printf(" target %s %.0f %.0f %.0f", t->GetName().c_str(), t->GetTransform()->GetPosition().x, t->GetTransform()->GetPosition().y, t->GetTransform()->GetPosition().z);
			printf(" throws %d recalls %d\n", bot.m_iThrows, bot.m_iRecalls);
			for (Entity* e : w->m_Entities) if (Spawner* sp = e->GetComponent<Spawner>())
				printf("   spawner %s active %d spawning %d waves %u alive %zu hp %.1f\n", e->GetName().c_str(), sp->m_bActive, sp->m_bSpawning, sp->m_uiWavesSpawned, sp->m_AliveMonsters.size(), sp->m_fHealth);
			// Calling rfind with position 0 tests for a prefix, so names that begin with "Wave"
			// match, while "Pillar" and "Bullet" must match in full.
			for (Entity* e : w->m_Entities) if (auto* c = e->GetComponent<BoxCollider>()) if (e->GetName().rfind("Wave",0)==0 || e->GetName()=="Pillar" || e->GetName()=="Bullet") printf("   %s pos %.1f %.1f %.1f size %.1f %.1f %.1f\n", e->GetName().c_str(), e->GetTransform()->GetPosition().x, e->GetTransform()->GetPosition().y, e->GetTransform()->GetPosition().z, c->GetSize().x, c->GetSize().y, c->GetSize().z);
			for (Entity* e : w->m_Entities) if (auto* bw = dynamic_cast<BoundingWall*>(e)) printf("   wall %s enabled %d\n", e->GetName().c_str(), e->IsEnabled(true));
			// Leaving the level is reported once, then the loop stops.
			if (!play.On(Level(1))) break;
		}
	}
	printf("won %d frame %d kills %d health %.0f\n", play.Won(), game.GetFrame(), g_iKillCount, dynamic_cast<GameManager*>(game.GetWorld()->FindEntity("GameManager"))->GetHealth());
}
