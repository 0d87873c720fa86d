// The global frame buffers, built in this order at load: each is built over
// the one before it.
#include "render/frame/background_image.h"
#include "render/frame/render_frame_buffer.h"
#include "render/frame/virtual_frame_buffer.h"

CBackgroundImage g_BackgroundImage;
CVirtualFrameBuffer g_VirtualFrameBuffer(&g_BackgroundImage);
COutputFrameBuffer g_OutputFrameBuffer(&g_VirtualFrameBuffer);
