#pragma once

// The engine console in the game: open (and typed into with the ~ key) only in play, never in
// the menus or a cutscene; the lines the command line and input scripts queued run on the
// first frame it may be open, in order. The line and its answer show with the text overlay.
// A console line acts on this peer only: it is never sent to the others.
void GameConsole_FrameStep(float frameSeconds);
