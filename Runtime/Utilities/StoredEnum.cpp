// The range checks of stored and scripted enumeration values.
#include "Runtime/Utilities/StoredEnum.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

bool CheckEnumRange(int& value, int first, int last, int fallback, const char* what)
{
    if (value >= first && value <= last)
        return true;
    ErrorString(Format("%s %d is out of range (%d to %d); %d is used", what, value, first, last, fallback));
    value = fallback;
    return false;
}
