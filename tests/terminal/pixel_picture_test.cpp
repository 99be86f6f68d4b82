#include "terminal/pixel_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeld {
namespace {

std::optional<PixelProtocol> detect(std::vector<std::string> variables) {
  std::vector<char*> environment;
  for (std::string& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);
  return detect_pixel_protocol(environment.data());
}

TEST(PixelPicture, DetectsTheProtocolFromTheTerminalDatabase) {
  EXPECT_EQ(detect({"TERM=xterm-kitty"}), PixelProtocol::Kitty);
  EXPECT_EQ(detect({"TERM=foot"}), PixelProtocol::Sixel);
  EXPECT_EQ(detect({"TERM=xterm-256color"}), std::nullopt);
  EXPECT_EQ(detect({"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"}), std::nullopt);
  EXPECT_EQ(detect({}), std::nullopt);
}

TEST(PixelPicture, TheUsersRequestOverridesTheDetection) {
  struct Case {
    const char* value;
    std::optional<PixelProtocol> detected;
    std::optional<PixelProtocol> chosen;
  };
  const Case cases[] = {
      {"", PixelProtocol::Kitty, PixelProtocol::Kitty},
      {"", std::nullopt, std::nullopt},
      {"cells", PixelProtocol::Sixel, std::nullopt},
      {"pixels", std::nullopt, PixelProtocol::Sixel},
      {"pixels", PixelProtocol::Kitty, PixelProtocol::Kitty},
      {"kitty", std::nullopt, PixelProtocol::Kitty},
      {"sixel", PixelProtocol::Kitty, PixelProtocol::Sixel},
      {"something else", PixelProtocol::Sixel, PixelProtocol::Sixel},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_pixel_protocol(parse_picture_request(c.value), c.detected), c.chosen)
        << c.value;
  }
}

RgbImage test_picture() {
  RgbImage image(640, 480, 0x0000AA);
  for (int x = 0; x < 640; ++x) image.at(x, 115) = 0xFFFFFF;
  for (int y = 0; y < 480; ++y) image.at(319, y) = 0xFFFF55;
  image.at(0, 0) = 0xAA5500;
  return image;
}

std::vector<std::uint8_t> base64_decode(const std::string& text) {
  auto value = [](char ch) -> int {
    if (ch >= 'A' && ch <= 'Z') return ch - 'A';
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
    if (ch >= '0' && ch <= '9') return ch - '0' + 52;
    if (ch == '+') return 62;
    if (ch == '/') return 63;
    return -1;
  };
  std::vector<std::uint8_t> bytes;
  int bits = 0;
  int collected = 0;
  for (char ch : text) {
    const int v = value(ch);
    if (v < 0) continue;
    bits = (bits << 6) | v;
    collected += 6;
    if (collected >= 8) {
      collected -= 8;
      bytes.push_back(static_cast<std::uint8_t>((bits >> collected) & 0xFF));
    }
  }
  return bytes;
}

// The decoded payload of every chunk of a kitty picture, joined; each chunk
// is a base64 text of its own.
std::vector<std::uint8_t> kitty_payload(const std::string& sequence) {
  std::vector<std::uint8_t> payload;
  std::size_t at = 0;
  while ((at = sequence.find("\x1b_G", at)) != std::string::npos) {
    const std::size_t end = sequence.find("\x1b\\", at);
    const std::size_t semicolon = sequence.find(';', at);
    if (semicolon != std::string::npos && semicolon < end) {
      const auto chunk = base64_decode(sequence.substr(semicolon + 1, end - semicolon - 1));
      payload.insert(payload.end(), chunk.begin(), chunk.end());
    }
    at = end;
  }
  return payload;
}

TEST(PixelPicture, KittyCarriesEveryPixelUnchanged) {
  const RgbImage image = test_picture();
  const std::string sequence = encode_pixel_picture(image, PixelProtocol::Kitty, 80, 30);
  ASSERT_EQ(sequence.rfind("\x1b_G", 0), 0u);
  EXPECT_NE(sequence.find("s=640,v=480"), std::string::npos);
  EXPECT_NE(sequence.find("c=80,r=30"), std::string::npos);
  const std::vector<std::uint8_t> rgba = kitty_payload(sequence);
  ASSERT_EQ(rgba.size(), 640u * 480u * 4u);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * 640 + x) * 4;
      const std::uint32_t pixel = static_cast<std::uint32_t>(rgba[at]) << 16 |
                                  static_cast<std::uint32_t>(rgba[at + 1]) << 8 | rgba[at + 2];
      ASSERT_EQ(pixel, image.at(x, y)) << x << ',' << y;
    }
  }
}

TEST(PixelPicture, SixelsCoverTheWholeRasterAtItsOwnSize) {
  const std::string sequence = encode_pixel_picture(test_picture(), PixelProtocol::Sixel, 80, 30);
  ASSERT_EQ(sequence.rfind("\x1bP", 0), 0u);
  EXPECT_NE(sequence.find("\"1;1;640;480"), std::string::npos);
  EXPECT_EQ(sequence.substr(sequence.size() - 2), "\x1b\\");
}

}  // namespace
}  // namespace zeld
