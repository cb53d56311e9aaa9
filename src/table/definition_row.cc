#include "table/definition_row.h"

namespace fyl {

const int32_t kDefinitionColumns[24] = {
    kColumnText, kNameSize,  // name
    kColumnText, kWordSize,  // valueType
    kColumnText, kWordSize,  // valueClass
    kColumnInt,  0,          // length
    kColumnInt,  0,          // precision
    kColumnInt,  0,          // bindCount
    kColumnInt,  0,          // falseFlag
    kColumnText, kTextSize,  // text1
    kColumnText, kTextSize,  // text2
    kColumnText, kTextSize,  // text3
    kColumnText, kNameSize,  // variant
    kColumnEnd,  0,
};

const int32_t kKeyColumns[3] = {0, 10, -1};
const int32_t kTableOptions[2] = {100, 50};
const int32_t kIndexOptions[2] = {1, 1};

}  // namespace fyl
