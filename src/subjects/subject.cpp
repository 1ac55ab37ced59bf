/*
 * Builds both kinds of subject; a composite is evaluated before it is returned, so its value
 * already follows from its operands.
 */
#include "subjects/subject.h"

namespace ttt {

Subject makeBaseSubject(std::int32_t key) {
    return Subject{.isBase = true, .value = false, .code = key, .left = nullptr, .right = nullptr};
}

Subject makeCompositeSubject(SubjectOp op, const Subject& left, const Subject& right) {
    Subject composite{.isBase = false, .value = false, .code = op, .left = &left, .right = &right};
    evaluate(composite);
    return composite;
}

}  // namespace ttt
