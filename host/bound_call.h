// Calls through a managed entry point only when it was bound; an unbound
// slot answers with the given default instead.
#pragma once

template <typename R, typename... Params, typename... Args>
inline R bound_call(R (*fn)(Params...), R fallback, Args... args) {
    return fn != nullptr ? fn(args...) : fallback;
}

template <typename... Params, typename... Args>
inline void bound_call(void (*fn)(Params...), Args... args) {
    if (fn != nullptr)
        fn(args...);
}
