#pragma once
// Device contexts: memory, display and surface contexts, saved states, the
// objects selected into them, coordinates and clipping, device capabilities.
#include "platform/gdi/GdiTypes.h"

// Only MM_TEXT maps coordinates; the others are remembered and reported.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// Device capabilities.
constexpr int TECHNOLOGY = 2;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int COLORRES = 108;

constexpr int DT_RASDISPLAY = 1;

constexpr int RC_BITBLT = 0x0001;
constexpr int RC_BITMAP64 = 0x0008;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;

// ---------------------------------------------------------------------------
// Device contexts.

// A memory context compatible with Reference (or with the display for
// null); it starts with a 1x1 monochrome bitmap selected.
HDC CreateCompatibleDC(HDC Reference);
// A display context drawing into Surface, a 32-bit bitmap the window system
// owns (a window's surface). With Bounds, drawing is confined to that part
// of the surface and logical (0, 0) is its top-left corner. The surface's
// bitmap cannot be exchanged with SelectObject. With Limit (surface pixels)
// as well, nothing is drawn outside it either, whatever clipping the
// context is later given: the window system then shows only that part.
HDC CreateSurfaceDC(HBITMAP Surface, const RECT* Bounds = nullptr, const RECT* Limit = nullptr);
// Where drawing Logical (a rectangle in DC's logical coordinates) through DC
// lands, for a layer that puts pixels of its own there (the window system's
// display-held bitmaps): the bitmap drawn into, the part of Logical that the
// clip lets through in that bitmap's pixels, and the pixel of Logical's
// top-left corner. False when that part is empty or more than one rectangle,
// or DC draws into no bitmap.
bool GetDrawnRect(HDC DC, const RECT& Logical, HBITMAP* Target, RECT* Drawn, POINT* Corner);
// A display context that draws nowhere: for queries, compatible objects and
// GetDIBits when there is no window at hand.
HDC CreateDisplayDC();
bool DeleteDC(HDC DC);

// The display that display contexts describe (HORZRES, VERTRES).
void SetScreenSize(int32_t Width, int32_t Height);

int SaveDC(HDC DC);
// Level > 0 restores that level; a negative level counts back from the top.
bool RestoreDC(HDC DC, int Level);

int GetDeviceCaps(HDC DC, int Index);

// ---------------------------------------------------------------------------
// Objects.

HGDIOBJ SelectObject(HDC DC, HGDIOBJ Object);
// An object still selected somewhere lives on until it is deselected; its
// handle is dead at once. Stock objects are never deleted.
bool DeleteObject(HGDIOBJ Object);
HGDIOBJ GetStockObject(int Index);
HGDIOBJ GetCurrentObject(HDC DC, uint32_t Type);
uint32_t GetObjectType(HGDIOBJ Object);
// BITMAP for bitmaps, a 16-bit entry count for palettes, LOGBRUSH, LOGPEN,
// LOGFONT. With a null Buffer returns the size needed.
int GetObject(HGDIOBJ Object, int BufferSize, void* Buffer);

// ---------------------------------------------------------------------------
// Coordinates and clipping. Device = logical - window origin + viewport
// origin. Clip rectangles are given in logical coordinates and kept in
// device coordinates, so later origin moves do not move them.

bool SetViewportOrgEx(HDC DC, int X, int Y, POINT* Old);
bool GetViewportOrgEx(HDC DC, POINT* Origin);
bool OffsetViewportOrgEx(HDC DC, int DX, int DY, POINT* Old);
bool SetWindowOrgEx(HDC DC, int X, int Y, POINT* Old);
bool GetWindowOrgEx(HDC DC, POINT* Origin);
bool LPtoDP(HDC DC, POINT* Points, int Count);
bool DPtoLP(HDC DC, POINT* Points, int Count);

int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
// Null removes the clip; a rectangle replaces it.
int SelectClipRect(HDC DC, const RECT* Rect);
// The bounding box of what can be drawn, in logical coordinates.
int GetClipBox(HDC DC, RECT* Rect);
bool RectVisible(HDC DC, const RECT* Rect);
bool PtVisible(HDC DC, int X, int Y);
