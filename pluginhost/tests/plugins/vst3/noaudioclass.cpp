// A factory that lists only a controller class: the bundle has no plug-in to run.
#include "fixture_kit.h"

namespace fixture {

FactoryDescription describeFactory() {
    return {
        "Quorvale Fixtures",
        3,
        {{Uid::fromWords(1, 1, 1, 1), controllerCategory, "Lonely Controller", u"Lonely Controller",
          "", "1.0", u"1.0", [] { return static_cast<FUnknown*>(nullptr); }}}};
}

} // namespace fixture
