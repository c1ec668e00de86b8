/*
 * Spells out run outcomes for test messages and turns short name and role pairs into the field
 * list a conversion takes.
 */
#include "TempDir.h"

namespace varnoke {
void PrintTo(RunOutcome outcome, std::ostream* os) {
    // A value outside the named outcomes matches no case and is printed as its number after the
    // switch.
    switch (outcome) {
    case RunOutcome::Completed:
        *os << "Completed";
        return;
    case RunOutcome::Stopped:
        *os << "Stopped";
        return;
    case RunOutcome::Cancelled:
        *os << "Cancelled";
        return;
    case RunOutcome::Refused:
        *os << "Refused";
        return;
    case RunOutcome::Failed:
        *os << "Failed";
        return;
    case RunOutcome::Declined:
        *os << "Declined";
        return;
    }
    *os << "outcome " << static_cast<int>(outcome);
}
} // namespace varnoke

namespace varnoke::test {

FieldList MakeFields(const std::vector<std::pair<std::string, std::string>>& columns) {
    FieldList fields;
    for (const auto& [name, role] : columns) {
        // Role "S" has no branch below: it, like an unknown role, keeps this String field.
        FieldInfo field{name, true, false, false, FieldKind::String};
        if (role == "X") {
            field.isX = true, field.type = FieldKind::Float;
        } else if (role == "Y") {
            field.isY = true, field.type = FieldKind::Float;
        } else if (role == "I") {
            field.type = FieldKind::Integer;
        } else if (role == "F") {
            field.type = FieldKind::Float;
        } else if (role == "-") {
            // The field still enters the list, so the fields after it keep their header positions.
            field.exported = false;
        }
        fields.push_back(field);
    }
    return fields;
}

} // namespace varnoke::test
