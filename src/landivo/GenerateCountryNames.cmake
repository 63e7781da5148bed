# Writes a C++ table of country names from Debian's iso-codes JSON files.
# Run with: cmake -DISO_3166_1=... -DISO_3166_3=... -DOUTPUT=... -P GenerateCountryNames.cmake
#
# Current codes take their short common name where one is given ("South Korea"),
# else the name. Withdrawn codes (iso_3166-3) fill in codes that are no longer
# current; where a code was withdrawn twice the later withdrawal wins. A few codes
# that are in use without being in ISO 3166-1 are added by hand.
cmake_minimum_required(VERSION 3.25)

foreach(var ISO_3166_1 ISO_3166_3 OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "GenerateCountryNames: ${var} not set")
  endif()
endforeach()

# Code (lower case) -> name, kept in variables NAME_<code>.
set(codes "")

file(READ "${ISO_3166_1}" current)
string(JSON count LENGTH "${current}" "3166-1")
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last})
  string(JSON entry GET "${current}" "3166-1" ${i})
  string(JSON code GET "${entry}" alpha_2)
  string(JSON name ERROR_VARIABLE missing GET "${entry}" common_name)
  if(missing)
    string(JSON name GET "${entry}" name)
  endif()
  string(TOLOWER "${code}" code)
  list(APPEND codes ${code})
  set(NAME_${code} "${name}")
endforeach()

file(READ "${ISO_3166_3}" withdrawn)
string(JSON count LENGTH "${withdrawn}" "3166-3")
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last})
  string(JSON entry GET "${withdrawn}" "3166-3" ${i})
  string(JSON code ERROR_VARIABLE missing GET "${entry}" alpha_2)
  if(missing)
    continue()
  endif()
  string(JSON name GET "${entry}" name)
  string(JSON date ERROR_VARIABLE missing GET "${entry}" withdrawal_date)
  if(missing)
    set(date "")
  endif()
  string(TOLOWER "${code}" code)
  if(code IN_LIST codes AND NOT DEFINED WITHDRAWN_${code})
    continue() # a current code
  endif()
  if(DEFINED WITHDRAWN_${code} AND NOT date STRGREATER WITHDRAWN_${code})
    continue()
  endif()
  if(NOT code IN_LIST codes)
    list(APPEND codes ${code})
  endif()
  set(WITHDRAWN_${code} "${date}")
  set(NAME_${code} "${name}")
endforeach()

# In use, but not (or no longer) ISO 3166-1 codes.
foreach(extra "eu=European Union" "uk=United Kingdom" "xk=Kosovo")
  string(REPLACE "=" ";" pair "${extra}")
  list(GET pair 0 code)
  list(GET pair 1 name)
  if(NOT code IN_LIST codes)
    list(APPEND codes ${code})
    set(NAME_${code} "${name}")
  endif()
endforeach()

list(SORT codes)
list(LENGTH codes total)
set(body "")
foreach(code IN LISTS codes)
  set(name "${NAME_${code}}")
  string(REPLACE "\\" "\\\\" name "${name}")
  string(REPLACE "\"" "\\\"" name "${name}")
  string(APPEND body "    {\"${code}\", \"${name}\"},\n")
endforeach()

set(text "// Generated from iso-codes by GenerateCountryNames.cmake. Do not edit.
#include \"landivo/CountryNames.h\"

const CountryNameEntry g_CountryNames[] = {
${body}};

const size_t g_nCountryNames = ${total};
")

# Leave an unchanged file alone so nothing that depends on it rebuilds.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
