#pragma once
// FlashBehavior: the hit effect of a body. Flash makes the entity's voxel model blink between "Flashing Color" and
// its normal look ("Current Color", the renderer's own colour override taken at initialization), changing every
// "Flash Delay" seconds of frame time, and then restores it.
//
// Contract:
// - Flash starts one flash unless one is running (a second call neither restarts nor extends it; a caller that
//   changes the settings before calling changes the running flash too). The steps run on the script's repeating
//   call "Flash": with "Times to flash" N, steps 0..N alternate the flashing colour (even) and the normal colour
//   (odd), step N + 1 restores the normal colour and ends, so the flash lasts (N + 1) x "Flash Delay".
// - A "Flash Delay" below zero (or not finite) counts as 0: one step per frame, and the flash still ends with
//   the normal colour back.
// - Without a VoxRenderer the steps change no colour and the flash still runs its course.
// - The renderer is the owner's own; a flash whose renderer was removed since goes on without colours, and a
//   flash running when the component is destroyed simply stops. Main thread only.
#include "core/ecs/BehaviorScript.h"
#include "core/serialization/VColor.h"

class VoxRenderer;

class FlashBehavior : public BehaviorScript
{
	RTTR_ENABLE(BehaviorScript)
public:
	static constexpr const char* REPEATING_CALL_NAME = "Flash";

	explicit FlashBehavior(Entity* pOwner);
	~FlashBehavior() override;

	void Initialize() override;

	void Flash();
	// One step of the running flash; the seconds until the next step, or -1 when the flash is over.
	double FlashStep();

	bool IsFlashing() const { return m_bIsFlashing; }

	VColor m_FlashingColor{255, 255, 255, 255};
	double m_dFlashDelay = 0.025;
	int m_iTimesToFlash = 3;
	VColor m_CurrentColor{0, 0, 0, 0};

	VoxRenderer* m_pFlashRenderer = nullptr;
	bool m_bFlashColorShown = false;
	bool m_bIsFlashing = false;
	int m_iFlashStep = 0;

private:
	void ShowColor(const VColor& color);
};
