/*
 * Answers its clip calls with fixed text naming the function called, ignoring the arguments and
 * keeping no state. The pointers returned are string literals: they stay valid while the program
 * runs, and callers must not free or modify them.
 */
#include "render/frame/advanced_frame_buffer.h"

const char* CAdvancedFrameBuffer::StartPlaying(int) {
  return "The Function:\nCAdvancedFrameBuffer::StartPlaying\nIs Not Implemented!";
}
const char* CAdvancedFrameBuffer::StopPlaying(int) {
  return "The Function:\nCAdvancedFrameBuffer::StopPlaying\nIs Not Implemented!";
}
const char* CAdvancedFrameBuffer::GetLastClipErrorMsg() {
  return "The Function:\nCAdvancedFrameBuffer::GetLastClipErrorMsg\nIs Not Implemented!";
}
const char* CAdvancedFrameBuffer::PrepareToPlayClip(int, int, int) {
  return "The Function:\nCAdvancedFrameBuffer::PrepareToPlayClip\nIs Not Implemented!";
}
const char* CAdvancedFrameBuffer::GetFirstFrame(int, int, int) {
  return "The Function:\nCAdvancedFrameBuffer::GetFirstFrame\nIs Not Implemented!";
}
