#pragma once

// Whether two printf-style format texts take the same arguments: the same
// conversions in the same order, each with the same length modifier and a
// letter of the same kind (the integers "%d", "%i", "%u", "%o", "%x" alike,
// never "%s" and "%d"), and the same "*" widths and precisions. Flags, widths and
// precisions written as digits may differ. A text with "%n", a positional
// argument, an unknown conversion or a lone "%" at its end takes no
// arguments safely and matches nothing. "%%" is plain text.
bool same_conversions(const char* a, const char* b);
