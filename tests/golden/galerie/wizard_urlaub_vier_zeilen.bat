C:\Programme\VisualMagick\bin\convert -size 120x160 "C:\Bilder\urlaub.jpg" -auto-orient -resize 120x120 +profile "*" "C:\Bilder\urlaub_t.jpg"
C:\Programme\VisualMagick\bin\convert -resize 640x480 "C:\Bilder\urlaub.jpg" -auto-orient -font %SystemRoot%\Fonts\arial.ttf -pointsize 14 -draw "fill black text 3,10 '퇝uster' fill white text 3,11 '퇝uster'" "C:\Bilder\urlaub_a.jpg"
C:\Programme\VisualMagick\bin\convert "C:\Bilder\urlaub.jpg" -auto-orient -font %SystemRoot%\Fonts\arial.ttf -pointsize 14 -draw "fill black text 3,10 '퇝uster' fill white text 3,11 '퇝uster'" "C:\Bilder\urlaub_c.jpg"
C:\Programme\VisualMagick\bin\convert -resize 640x480 "C:\Bilder\urlaub.jpg" -auto-orient "C:\Bilder\urlaub_a.jpg"
