// The class library's own message texts. Placeholders follow Format.
#pragma once

inline constexpr const char* SAssignError = "Cannot assign a %s to a %s";
// StrToInt and StrToInt64 fill the %s with the rejected text, so "12a" gives '12a' is not a valid
// integer value.
inline constexpr const char* SInvalidInteger = "'%s' is not a valid integer value";
// StrToFloat fills the %s with the rejected text, spaces included.
inline constexpr const char* SInvalidFloat = "'%s' is not a valid floating point value";
inline constexpr const char* SInvalidDate = "'%s' is not a valid date";
inline constexpr const char* SInvalidTime = "'%s' is not a valid time";
inline constexpr const char* SInvalidDateTime = "'%s' is not a valid date and time";
// StrToBool fills the %s with the rejected text.
inline constexpr const char* SInvalidBoolean = "'%s' is not a valid boolean value";
// Has no placeholder and needs no arguments, like every text below without a % sign.
inline constexpr const char* SDateEncodeError = "Invalid argument to date encode";
inline constexpr const char* STimeEncodeError = "Invalid argument to time encode";
inline constexpr const char* SInvalidFormat = "Format '%s' invalid or incompatible with argument";
inline constexpr const char* SArgumentMissing = "No argument for format '%s'";
inline constexpr const char* SInvalidCast = "Invalid class typecast";
inline constexpr const char* SInvalidVarCast = "Invalid variant type conversion";
inline constexpr const char* SOperationAborted = "Operation aborted";
// Takes an integer for %d and then a text for %s; the line break puts the text on a line of its
// own, and the two spaces after the full stop are part of the message.
inline constexpr const char* SOSError = "System Error.  Code: %d.\n%s";
inline constexpr const char* SCannotCreateDir = "Unable to create directory";

// Each list message takes one integer: 5 gives "List index out of bounds (5)".
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SListCapacityError = "List capacity out of bounds (%d)";
inline constexpr const char* SListCountError = "List count out of bounds (%d)";
inline constexpr const char* SDuplicateString = "String list does not allow duplicates";
inline constexpr const char* SSortedListError = "Operation not allowed on sorted list";

// Takes the file name, shown inside double quotes, and then a second text after it.
inline constexpr const char* SFCreateErrorEx = "Cannot create file \"%s\". %s";
inline constexpr const char* SFOpenErrorEx = "Cannot open file \"%s\". %s";
inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SWriteError = "Stream write error";
inline constexpr const char* SMemoryStreamError = "Out of memory while expanding memory stream";

inline constexpr const char* SDuplicateName = "A component named %s already exists";
inline constexpr const char* SInvalidName = "'%s' is not a valid component name";
inline constexpr const char* SClassNotFound = "Class %s not found";
inline constexpr const char* SDuplicateClass = "A class named %s already exists";
inline constexpr const char* SUnknownProperty = "Property %s does not exist";
inline constexpr const char* SInvalidPropertyValue = "Invalid property value";
inline constexpr const char* SInvalidPropertyPath = "Invalid property path";
// Takes four texts: the first three are joined with nothing between them, and the fourth follows
// the colon.
inline constexpr const char* SPropertyException = "Error reading %s%s%s: %s";
inline constexpr const char* SReadOnlyProperty = "Property is read-only";
inline constexpr const char* SInvalidImage = "Invalid stream format";
inline constexpr const char* SResNotFound = "Resource %s not found";
inline constexpr const char* SParseError = "%s on line %d";
inline constexpr const char* SIdentifierExpected = "Identifier expected";
inline constexpr const char* SStringExpected = "String expected";
inline constexpr const char* SNumberExpected = "Number expected";
inline constexpr const char* SCharExpected = "'%s' expected";
inline constexpr const char* SInvalidBinary = "Invalid binary value";
inline constexpr const char* SUnresolvedReference = "Unresolved reference to %s";
inline constexpr const char* SMethodNotFound = "Method %s does not exist or does not fit the event";

inline constexpr const char* SThreadCreateError = "Thread creation error: %s";
// Takes a text and then an integer, the reverse of SOSError's order.
inline constexpr const char* SThreadError = "Thread Error: %s (%d)";

// Each of these five takes one text; SRegCreateFailed and SIniFileWriteError show it bare, the
// other three between single quotes.
inline constexpr const char* SRegCreateFailed = "Failed to create key %s";
inline constexpr const char* SRegGetDataFailed = "Failed to get data for '%s'";
inline constexpr const char* SRegSetDataFailed = "Failed to set data for '%s'";
inline constexpr const char* SInvalidRegType = "Invalid data type for '%s'";
inline constexpr const char* SIniFileWriteError = "Unable to write to %s";
