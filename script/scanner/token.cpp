// SPDX-License-Identifier: MIT
#include "script/scanner/token.h"

namespace script {

const SharedTokens& sharedTokens() {
  static const SharedTokens tokens;
  return tokens;
}

}  // namespace script
