// The game's process entry: one TesApp for the whole run.
#include "TesApp.h"

#include <cstdlib>
#include <string>

int main()
{
	TesApp app;
	// The full log of the run, beside the settings (the previous run's is kept as "Glimmerdax.log.1").
	app.m_sLogFilePath = "Glimmerdax.log";
	// TES_QUIT_AFTER_FRAMES=<n> ends the run after n frames, for headless runs in tests and scripts.
	if (const char* pFrames = std::getenv("TES_QUIT_AFTER_FRAMES"))
		app.m_iQuitAfterFrames = std::atoi(pFrames);
	app.Run();
	return 0;
}
