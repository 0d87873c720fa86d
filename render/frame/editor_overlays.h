// Editor overlays of the composed frame: tab-stop and margin markers painted
// as fill spans over the rows.
#pragma once

// Rebuilds the fill-span lists and row owners of the output frame buffer;
// tab stop `highlight` (-1 none) is drawn wider. The marker rows are
// g_EditorMarkerRows (virtual_frame_buffer.h).
void DrawEditorOverlays(int highlight);
