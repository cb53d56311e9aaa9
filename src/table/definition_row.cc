#include "table/definition_row.h"

namespace fyl {

const int32_t kDefinitionColumns[24] = {
    DBF_KIND_TEXT, kNameSize,  // name
    DBF_KIND_TEXT, kWordSize,  // valueType
    DBF_KIND_TEXT, kWordSize,  // valueClass
    DBF_KIND_INT,  0,          // length
    DBF_KIND_INT,  0,          // precision
    DBF_KIND_INT,  0,          // bindCount
    DBF_KIND_INT,  0,          // falseFlag
    DBF_KIND_TEXT, kTextSize,  // text1
    DBF_KIND_TEXT, kTextSize,  // text2
    DBF_KIND_TEXT, kTextSize,  // text3
    DBF_KIND_TEXT, kNameSize,  // variant
    DBF_KIND_END,  0,
};

const int32_t kKeyColumns[3] = {0, 10, -1};
const int32_t kTableOptions[2] = {100, 50};
const int32_t kIndexOptions[2] = {1, 1};

}  // namespace fyl
