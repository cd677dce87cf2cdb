// emberfrost-sdl.so: the SDL backend as a module the game opens when a run first needs a window, a
// screenshot or a decoded picture. Its objects install their entry points from static initialisers
// (platform/sdl/backend_entry.cpp); the engine they call is the executable's own.
