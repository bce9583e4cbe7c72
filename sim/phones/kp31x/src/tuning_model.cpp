// The measurements of the simulated first-family phone that follow its
// tuning model: A/D conversions of the supply conditions, receiver
// calibrations, bursts and RSSI following the signal generator, and its
// oscillator running at the AFC value of the last receiver control.
#include <sim/kp31x_phone.h>

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr BYTE kLocal = 0x40;
constexpr int kAfcSpan = 341;
// The averaged A/D read's jitter: any run from the start of 3, 5, 7, 10 or
// 20 samples has the mean without its largest and smallest equal to 0.
constexpr int kJitter[10] = {0, 3, -3, 1, -1, 2, -2, 0, 3, -3};

int raw10(double v) { return std::clamp(int(std::lround(v)), 0, 1023); }

short sample(double v) { return short(std::clamp(std::lround(v), -32768L, 32767L)); }

}  // namespace

int Kp31xTuningModel::battery_raw(double mv) { return raw10(mv * 1023 / 6000); }
int Kp31xTuningModel::bsi_raw(double kohm) { return raw10(1023 * kohm / (kohm + 100)); }
int Kp31xTuningModel::temperature_raw(double celsius) { return raw10(512 - 8 * (celsius - 25)); }
int Kp31xTuningModel::charger_raw(double mv) { return raw10(mv * 1023 / 16000); }
int Kp31xTuningModel::current_raw(double ma) { return raw10(ma * 1023 / 1500); }

// The raw conversion of channel c under the model; -1 when its condition is
// not set.
int Kp31xPhone::model_raw(int c) const {
  const Kp31xTuningModel& m = tuning;
  switch (c) {
    case 2: return m.battery_mv ? m.battery_raw(*m.battery_mv) : -1;
    case 3: return m.bsi_kohm ? m.bsi_raw(*m.bsi_kohm) : -1;
    case 4: return m.battery_temp_c ? m.temperature_raw(*m.battery_temp_c) : -1;
    case 5: return m.charger_mv ? m.charger_raw(*m.charger_mv) : -1;
    case 7:
      if (!m.charge_ma) return -1;
      return st.charge_control == 1 ? m.current_raw(*m.charge_ma) : 0;
    default: return -1;
  }
}

// Each handler answers from the model, or declines (false) and leaves the
// request to the phone's fixed answer.
void Kp31xPhone::add_tuning_measurements() {
  // the current conversions of all channels
  tuning_.on(104, [this](const Message&, const In&, Out& o, More*) {
    bool any = false;
    for (int c = 0; c < 8; ++c) any = any || model_raw(c) >= 0;
    if (!any) return false;
    o.u8(8);
    for (int c = 0; c < 8; ++c) {
      const int raw = model_raw(c);
      o.u16(raw >= 0 ? WORD(raw) : c == 1 ? ad_channel_1() : st.ad[c]);
    }
    return true;
  });
  // averaged read: n samples around the conversion
  tuning_.on(151, [this](const Message&, const In& in, Out& o, More*) {
    const int raw = model_raw(in.b(1));
    if (raw < 0) return false;
    const BYTE n = std::min<BYTE>(in.b(3), 20);
    o.u8(in.b(1)).u8(0).u8(n);
    for (int i = 0; i < n; ++i) o.u16(WORD(std::clamp(raw + kJitter[i % 10], 0, 1023)));
    return true;
  });
  // the oscillator runs at the receiver control's AFC value
  tuning_.on(119, [this](const Message&, const In& in, Out&, More*) {
    st.afc_dac = WORD(in.b(5) << 8 | in.b(6));
    return false;
  });
  // three AFC points around the oscillator's signed AFC value
  tuning_.on(6, [this](const Message&, const In&, Out& o, More*) {
    const int at = short(st.afc_dac);
    const int a[3] = {at - kAfcSpan, at, at + kAfcSpan};
    o.u8(0);
    for (int v : a) o.u16(WORD(short(v)));
    for (int v : a) o.u16(WORD(sample(frequency_error(v) * 2048)));
    return true;
  });
  // calibration against the generator at the selector's level
  tuning_.on(5, [this](const Message&, const In& in, Out& o, More*) {
    const Kp31xTuningModel& m = tuning;
    if (!m.generator_dbm) return false;
    const bool signal = m.generator_on;
    // A calibration at another level than the generator's shifts the table.
    const double shift = (in.b(1) - std::fabs(*m.generator_dbm)) * m.agc_step / 3.0;
    o.u8(0);
    for (int i = 0; i < 20; ++i)
      o.u16(WORD(signal ? std::lround(m.agc_offset + m.agc_step * i + shift) : m.agc_offset));
    const double low = frequency_error(st.afc_zero - kAfcSpan);
    const double high = frequency_error(st.afc_zero + kAfcSpan);
    o.u16(WORD(short(st.afc_zero))).u16(0);
    o.u16(WORD(sample(low * 2048))).u16(WORD(sample(high * 2048)));
    return true;
  });
  // ten messages of 15 I/Q pairs
  tuning_.on(12, [this](const Message& request, const In&, Out& o, More* more) {
    const Kp31xTuningModel& m = tuning;
    if (!m.generator_dbm) return false;
    const double level = *m.generator_dbm;
    const double amplitude = m.generator_on ? 1000 * std::pow(10.0, (level + 60) / 20) : 0;
    const double q_gain = std::pow(10.0, -m.iq_imbalance_db / 20);
    unsigned& seed = tuning.noise_seed;
    auto noise = [&] {
      seed = seed * 1103515245u + 12345u;
      return (2.0 * ((seed >> 16) & 0x7FFF) / 32767.0 - 1) * m.noise_amplitude;
    };
    for (int i = 1; i <= 10; ++i) {
      Out r;
      r.u8(12).u8(i);
      for (int k = 0; k < 15; ++k) {
        const double phase = 2 * M_PI * (15 * (i - 1) + k) / 16;
        r.u16(WORD(sample(amplitude * std::cos(phase) + noise())));
        r.u16(WORD(sample(amplitude * q_gain * std::sin(phase) + noise())));
      }
      if (i == 1)
        o.d = r.d;
      else
        more->push_back(reply_to(request, kLocal, r.d));
    }
    return true;
  });
  // RSSI follows the level at the antenna
  tuning_.on(15, [this](const Message&, const In&, Out& o, More*) {
    const Kp31xTuningModel& m = tuning;
    if (!m.generator_dbm) return false;
    const double level = m.generator_on ? *m.generator_dbm + 110 : 0;
    o.u8(0).u16(WORD(std::clamp(std::lround(level * 64), 0L, 65535L)));
    return true;
  });
}

}  // namespace sim
