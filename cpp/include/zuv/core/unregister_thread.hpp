// Gives back what the middleware keeps for the calling thread; a thread
// the application made calls it before it ends.
#ifndef ZUV_CORE_UNREGISTER_THREAD_HPP
#define ZUV_CORE_UNREGISTER_THREAD_HPP

namespace zuv {
namespace core {

void unregister_thread();

}  // namespace core
}  // namespace zuv

#endif
