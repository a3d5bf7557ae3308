#include <cstdio>

int main()
{
	std::puts("Glimmerdax: the game itself is not built yet; the engine's tests run with scripts/test.");
	return 0;
}
