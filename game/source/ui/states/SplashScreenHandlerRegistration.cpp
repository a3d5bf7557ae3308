/*
 * Registers SplashScreenHandler with RTTR as "SplashScreen Handler", exposing its target world,
 * sprites and timings while the fade state and binding ids stay out.
 */
#include "ui/states/SplashScreenHandler.h"

#include "core/reflection/ReflectionKeys.h"
#include "core/ui/SpriteRenderer.h"

#include <rttr/registration>

// Two names are easily confused: "Show Duration Seconds" runs from Start to the opening of the
// main menu, while "Splash Screen Show Duration Seconds" is only the hold between the end of the
// fade-in and the start of the fade-out.
RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<SplashScreenHandler>("SplashScreen Handler")
		.constructor<Entity*>()(policy::ctor::as_raw_ptr)
		.constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
		.property("Show Duration Seconds", &SplashScreenHandler::m_fShowDurationSeconds)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Main Menu World", &SplashScreenHandler::m_sMainMenuWorld)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC), metadata(RPT_FILE_EXTENSION, std::string("wld")))
		.property("Splash Screen Sprites", &SplashScreenHandler::m_SplashScreenSprites)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Time To Start Fade", &SplashScreenHandler::m_fTimeToStartFade)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Fade Duration", &SplashScreenHandler::m_fFadeDuration)(metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("Splash Screen Show Duration Seconds", &SplashScreenHandler::m_fSplashScreenShowDurationSeconds)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
