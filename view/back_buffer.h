// The screen-sized off-screen image the view paints into before copying it to the window.
#pragma once

#include <cstdint>

bool BackBufferReady();
int BackBufferWidth();
int BackBufferHeight();
// True when the buffer exists and is as large as the largest screen.
bool BackBufferFitsScreens();
// Makes a new buffer as large as the largest screen; opens the display when needed.
void RebuildBackBuffer();
void ReleaseBackBuffer();
// Runs draw with every drawing call going to the back buffer.
void DrawIntoBackBuffer(void (*draw)(void* context), void* context);
// Copies a part of the back buffer to another place in it; only while drawing into it.
void CopyWithinBackBuffer(int x, int y, int width, int height, int toX, int toY);
// Copies a part of the back buffer to the same place in the current window.
void CopyBackBufferRect(int x, int y, int width, int height);
// The pixel at (x, y) as 0xRRGGBB; 0 outside the buffer.
uint32_t ReadBackBufferPixel(int x, int y);
