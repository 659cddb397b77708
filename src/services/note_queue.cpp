// STUB: replaced by the real note queue.
#include "services/note_queue.h"
namespace brax {
NoteQueue::NoteQueue(int rate) : sample_rate_(rate) {}
bool NoteQueue::push(const ToneEntry&) { return true; }
void NoteQueue::clear() {}
std::size_t NoteQueue::size() const { return 0; }
bool NoteQueue::full() const { return false; }
bool NoteQueue::idle() const { return true; }
double NoteQueue::seconds_until_room() const { return 0; }
double NoteQueue::seconds_until_idle() const { return 0; }
void NoteQueue::render(std::int16_t*, std::size_t) {}
void NoteQueue::skip(std::size_t) {}
std::int64_t NoteQueue::samples_for(int) const { return 0; }
}  // namespace brax
