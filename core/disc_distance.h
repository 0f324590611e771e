#pragma once
// The distance from points to one disc (core's distance_to_disc) with the
// disc's two turns worked out once, for loops over many points: the same
// arithmetic, so the same results.
class disc_distance {
public:
    // The disc of the given radius around the centre, turned by the
    // azimuth and tilt angles in degrees as distance_to_disc turns it.
    disc_distance(double cx, double cy, double cz, double azimuth_angle, double tilt_angle, double radius);
    double operator()(double px, double py, double pz) const;

private:
    double cx_, cy_, cz_, cos_a_, sin_a_, cos_b_, sin_b_, radius_;
};
