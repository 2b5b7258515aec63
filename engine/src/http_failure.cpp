// Names of the HTTP failure kinds, shared by every HTTP client.
#include "engine/http.h"

namespace engine {

// Maps a failure kind to a string literal, which the caller must not free. With no default case,
// compilers can warn about an unhandled kind, while a value outside the enum still gets the
// general name at the end.
const char* httpFailureName(HttpFailure failure) {
    switch (failure) {
        case HttpFailure::None: return "None";
        case HttpFailure::RefusedAddress: return "RefusedAddress";
        case HttpFailure::CannotConnect: return "CannotConnect";
        case HttpFailure::TimedOut: return "TimedOut";
        case HttpFailure::BadStatus: return "BadStatus";
        case HttpFailure::BadRedirect: return "BadRedirect";
        case HttpFailure::BodyTooLarge: return "BodyTooLarge";
        case HttpFailure::ShutDown: return "ShutDown";
        case HttpFailure::TransferFailed: return "TransferFailed";
    }
    return "TransferFailed";
}

}  // namespace engine
