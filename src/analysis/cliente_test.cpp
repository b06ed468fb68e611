#include "analysis/cliente.h"

#include <gtest/gtest.h>

#include <string>

namespace vt {
namespace {

CustomerTable tabla(size_t n) {
  CustomerTable t;
  for (size_t i = 0; i < n; ++i) {
    Cliente& c = t.rows.emplace_back();
    c.Telefono = std::to_string(3000000000 + i);
    c.Correo = "cliente" + std::to_string(i) + "@ejemplo.com.co";
    c.NumCompras = static_cast<int64_t>(i);
    c.Segmento_ = Segmento::kPremium;
  }
  t.segmentado = true;
  return t;
}

TEST(CustomerTable, CopiesAreWholeAndIndependent) {
  for (size_t n : {size_t{0}, size_t{3}, size_t{20000}}) {
    SCOPED_TRACE(n);
    const CustomerTable original = tabla(n);
    CustomerTable copy = original;
    ASSERT_EQ(copy.size(), n);
    EXPECT_TRUE(copy.segmentado);
    for (size_t i = 0; i < n; i += 997) {
      EXPECT_EQ(copy.rows[i].Telefono, original.rows[i].Telefono);
      EXPECT_EQ(copy.rows[i].Correo, original.rows[i].Correo);
      EXPECT_EQ(copy.rows[i].NumCompras, original.rows[i].NumCompras);
    }
    if (n > 0) {
      copy.rows[0].Correo = "otro";
      EXPECT_NE(original.rows[0].Correo, "otro");
    }
    CustomerTable assigned;
    assigned = original;
    const CustomerTable& same = assigned;
    assigned = same;
    EXPECT_EQ(assigned.size(), n);
    EXPECT_TRUE(assigned.segmentado);
  }
}

}  // namespace
}  // namespace vt
