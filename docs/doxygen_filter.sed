# Doxygen input filter for include/morlith.h: the area lines
#   /* ---- Area ---------- */ ... /* ---- end of area ---- */
# become member groups, and the plain comments before declarations become
# documentation comments.
1s|^/\* \(.*\)|/** @file\
 * \1|
s|^/\* ---- end of .* ---- \*/$|/** @} */|
s|^/\* ---- \(.*[^ -]\) -* \*/$|/** @name \1 */\
/** @{ */|
s|^\([[:space:]]*\)/\* |\1/** |
